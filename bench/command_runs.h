// A program run to its end without a terminal, timed from its start to its
// end, with its peak memory: standard input from /dev/null, standard output
// read through a pipe (as a shell pipeline would take it) and dropped.
#pragma once

#include <string>
#include <vector>

struct TimedRun {
  int status = -1;        // the exit status, or 1000 + the signal that ended it
  double ms = 0;          // from just before the fork to the end of wait4
  long peakKiB = 0;       // the peak resident set (ru_maxrss)
  std::string errorText;  // what it wrote on standard error
};

// Runs argv in folder.
TimedRun RunTimed(const std::vector<std::string>& argv, const std::string& folder);

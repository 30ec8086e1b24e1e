// Runs a program to its end without a terminal: standard input from
// /dev/null, standard output and error captured.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status, or 1000 + the signal that ended it
  std::string out;
  std::string err;
};

// What the program's standard output is.
enum class OutputEnd {
  Captured,    // a pipe read into ProgramRun::out
  ReaderGone,  // a pipe whose read end is closed before the program starts
  Closed,      // no descriptor at all, as after the shell's >&-
};

// Runs argv in folder with the given extra environment variables.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      OutputEnd output = OutputEnd::Captured);

// Whether the test runs under memcheck (tools/run-valgrind), which runs the
// programs it starts too, many times slower, and holds descriptors of its own.
bool UnderValgrind();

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

// Runs argv in folder with the given extra environment variables.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

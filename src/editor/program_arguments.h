// The command line's arguments as the rest of the program reads them: C
// strings in argv's shape. On POSIX systems they are main's own argv, bytes
// as the shell gave them; on Windows the wide command line, as UTF-8, so
// that a file name or a --find text outside the ANSI code page survives.
#pragma once

#include <string>
#include <vector>

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int Count() const { return static_cast<int>(values_.size()) - 1; }
  // Ends with a null pointer, as argv does; getopt_long may reorder it.
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> texts_;  // the UTF-8 arguments on Windows; empty elsewhere
  std::vector<char*> values_;
};

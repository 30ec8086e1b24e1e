// The arguments on POSIX systems: main's argv itself.
#include "editor/program_arguments.h"

ProgramArguments::ProgramArguments(int argc, char** argv) : values_(argv, argv + argc) {
  values_.push_back(nullptr);
}

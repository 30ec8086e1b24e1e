// The terminal of the system the program runs on, behind the Terminal seam.
// Each system has its own implementation (terminal_posix.cc), which the build
// chooses; code above this header has no platform code of its own.
#pragma once

#include <memory>

#include "console/terminal.h"

namespace console {

// The terminal on standard input and output, not yet taken over (see
// Terminal::Open). There is one such terminal: make one per program.
std::unique_ptr<Terminal> MakeSystemTerminal();

}  // namespace console

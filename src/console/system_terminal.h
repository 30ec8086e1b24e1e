// The terminal of the system the program runs on, behind the Terminal seam.
// Each system has its own implementation (terminal_posix.cc,
// terminal_windows.cc), which the build chooses; code above this header has
// no platform code of its own.
#pragma once

#include <memory>

#include "console/terminal.h"
#include "signals/stop_flag.h"

namespace console {

// The terminal on standard input and output, not yet taken over (see
// Terminal::Open). There is one such terminal: make one per program. stop:
// the program's stop flag, which the program's signal handlers set; once it
// is set, a wait for keys ends with InputEvent::Break, and output that the
// terminal does not take is soon dropped.
std::unique_ptr<Terminal> MakeSystemTerminal(const StopFlag& stop);

}  // namespace console

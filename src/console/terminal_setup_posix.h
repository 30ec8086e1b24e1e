// What the POSIX terminal's files share of its terminfo side
// (terminal_setup_posix.cc).
#pragma once

#include "console/terminal_output.h"

namespace console {

// The update writer's capabilities, from the terminal type set up
// (setupterm); nullptr where the terminal lacks one.
TerminalCapabilities LoadCapabilities();

// The terminal type's lines and columns: negative where it gives none.
int EntryLines();
int EntryColumns();

}  // namespace console

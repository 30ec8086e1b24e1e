// A terminal type's capabilities read from the terminfo database, as the
// real terminal reads them, for tests of the update writer. Kept apart from
// the tests because <term.h> defines a macro for every capability name.
#pragma once

#include <deque>
#include <string>

#include "console/terminal_output.h"

// The strings live in store, which must outlive the capabilities.
console::TerminalCapabilities FromTerminfo(const char* term, std::deque<std::string>& store);

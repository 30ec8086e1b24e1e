// The Ctrl-Break flag, set from signal handlers and from the keyboard.
#pragma once

#include <csignal>

namespace console {

extern volatile std::sig_atomic_t BreakRequested;

// Handlers for interrupt, quit, hang-up and termination that only set
// BreakRequested.
void InstallBreakHandlers();

}  // namespace console

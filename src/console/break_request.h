// The Ctrl-Break flag, set from signal handlers and from the keyboard.
#pragma once

#include <signal.h>

#include <csignal>

namespace console {

extern volatile std::sig_atomic_t BreakRequested;

// Installs, for every signal that would otherwise end the program, a handler
// that only sets BreakRequested: the program then ends as after Ctrl-Break,
// with the terminal given back. The handlers do not restart system calls, so
// a blocking call returns with EINTR and the caller can look at the flag.
// SIGPIPE and SIGXFSZ are ignored: a closed pipe or a file-size limit is an
// error return (a full disk for the user file), not death.
void InstallBreakHandlers();

// Adds the signals that InstallBreakHandlers handles to a set, for code that
// blocks them outside its waits.
void AddBreakSignals(sigset_t& set);

}  // namespace console

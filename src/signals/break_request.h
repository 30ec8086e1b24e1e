// The Ctrl-Break flag: the program's one program-wide variable, because
// signal handlers set it. Everything else that can end the program looks at
// it and returns; only main decides what is written last and the exit status.
#pragma once

#include <signal.h>

#include <csignal>

extern volatile std::sig_atomic_t BreakRequested;

// Installs, for every signal that would otherwise end the program, a handler
// that only sets BreakRequested: the program then ends as after Ctrl-Break,
// with the terminal given back. The handlers do not restart system calls, so
// a blocking call returns with EINTR and the caller can look at the flag.
// SIGPIPE and SIGXFSZ are ignored: a closed pipe or a file-size limit is an
// error return (a full disk for the user file), not death. The crash
// signals get the crash path (signals/crash_cleanup.h).
void InstallBreakHandlers();

// Adds the signals that InstallBreakHandlers handles to a set, for code that
// blocks them outside its waits.
void AddBreakSignals(sigset_t& set);

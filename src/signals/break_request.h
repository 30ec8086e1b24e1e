// The Ctrl-Break flag: the program's one program-wide variable, because
// signal handlers (on Windows, the console's control handler) set it. Only
// main names it: it installs the handlers and hands the flag to everything
// that can end the program early (the user file, the terminal, the console,
// the import), which looks at it and returns; only main decides what is
// written last and the exit status.
#pragma once

#include "signals/stop_flag.h"

extern StopFlag BreakRequested;

// Installs, for every way the system asks the program to end early, a
// handler that only sets BreakRequested: the program then ends as after
// Ctrl-Break, with the terminal given back. On POSIX systems these are the
// signals that would otherwise end the program (break_signals_posix.h); on
// Windows, the console's control events (Ctrl-C, Ctrl-Break, close, log-off,
// shut-down). The crash path is installed with them
// (signals/crash_cleanup.h).
void InstallBreakHandlers();

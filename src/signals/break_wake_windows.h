// What the Windows console's control handler shares with the key wait: an
// event it signals each time it sets BreakRequested, so that a wait for
// keys that also waits on it wakes for a Ctrl-Break from the handler's
// thread.
#pragma once

#include <windows.h>

// A manual-reset event, made before the control handler is installed and
// never reset: once a break is asked for, every wait on it ends at once.
HANDLE BreakWakeEvent();

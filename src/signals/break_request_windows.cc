// The break flag and the Windows console's control handler that sets it.
//
// The system runs the handler on a thread of its own. For Ctrl-C and
// Ctrl-Break it sets the flag, wakes the key wait and returns, and the
// program goes on to end as after Ctrl-Break. For the console's close, a
// log-off or a shut-down, the system ends the process as soon as the
// handler returns, so the handler waits instead: main, acting on the flag,
// gives the console back and returns its status (255), and the process's
// exit ends this thread with the rest. The wait is bounded, so that a
// program that cannot finish is still ended (the system has a limit of its
// own as well).
#include <windows.h>

#include "signals/break_request.h"
#include "signals/break_wake_windows.h"
#include "signals/crash_cleanup.h"

StopFlag BreakRequested = 0;

namespace {

// Longer than the program takes to give the console back and end; shorter
// than the system's own patience with a close.
constexpr DWORD LongestEndingWaitMs = 4000;

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      BreakRequested = 1;
      SetEvent(BreakWakeEvent());
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      BreakRequested = 1;
      SetEvent(BreakWakeEvent());
      Sleep(LongestEndingWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HANDLE BreakWakeEvent() {
  // Made on the first call, which InstallBreakHandlers makes before the
  // handler can run; a thread-safe static besides.
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void InstallBreakHandlers() {
  static bool installed = false;
  if (!installed) {
    BreakWakeEvent();
    // Ctrl-C reaches the handlers even where the program was started with
    // it ignored, as a signal handler replaces an ignored SIGINT.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
    installed = true;
  }
  InstallCrashHandlers();
}

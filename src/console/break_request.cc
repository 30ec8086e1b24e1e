/*
 * Turns four terminating signals into one flag that ordinary code polls, since little else is
 * async-signal-safe.
 */
#include "console/break_request.h"

#include <initializer_list>

namespace console {

volatile std::sig_atomic_t BreakRequested = 0;

namespace {
void OnBreakSignal(int) {
  BreakRequested = 1;
}
}  // namespace

void InstallBreakHandlers() {
  // The braces zero sa_flags, which leaves SA_RESTART off.
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaction(sig, &action, nullptr);
}

}  // namespace console

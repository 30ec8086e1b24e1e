// The break flag and the POSIX signal handlers that set it.
#include "signals/break_request.h"

#include <signal.h>

#include "signals/break_signals_posix.h"
#include "signals/crash_cleanup.h"

StopFlag BreakRequested = 0;

namespace {

// Every signal whose default action ends the process, apart from SIGKILL
// (which cannot be caught), the crash signals (crash_cleanup_posix.cc undoes what
// it must and lets them kill), and SIGPIPE and SIGXFSZ (ignored); and the
// real-time signals, SIGRTMIN to SIGRTMAX, which are known only at run time.
constexpr int BreakSignals[] = {
    SIGINT,    SIGQUIT,   SIGHUP,  SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void OnBreakSignal(int) {
  BreakRequested = 1;
}

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  for (int sig : BreakSignals) sigaction(sig, &action, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &action, nullptr);
  InstallCrashHandlers();

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void AddBreakSignals(sigset_t& set) {
  for (int sig : BreakSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
}

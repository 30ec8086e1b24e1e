// The POSIX terminal's signal side: the handlers for resize, stop and
// continue, which only set the terminal's pending flags; acting on those
// flags where the console draws or waits, stopping and continuing among
// them; and the crash path's give-back of the terminal, run from a handler.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iterator>

#include "console/terminal_posix.h"
#include "signals/crash_cleanup.h"

namespace console {

namespace {

// The signals the terminal handles itself, in the order of its
// previousActions_. The crash signals have the crash path
// (signals/crash_cleanup.h), which runs this terminal's give-back first.
constexpr int HandledSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The one piece of this terminal's state outside its object: a signal
// handler is given nothing but the signal, so it reaches the terminal that
// installed it through this. The crash handler needs the prepared leave
// sequence and the shell's settings, and the others set the terminal's
// flags. Set before the handlers are installed, cleared after they are
// given back.
std::atomic<PosixTerminal*> HandlingTerminal{nullptr};
static_assert(std::atomic<PosixTerminal*>::is_always_lock_free,
              "a signal handler may only read a lock-free atomic");

}  // namespace

// ---- Giving back from a crash

// Async-signal-safe.
void PosixTerminal::RestoreAfterCrash() {
  if (!open_) return;
  open_ = false;
  // Still non-blocking: a stalled terminal cannot hold the crash.
  if (entered_) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, leaveSequence_, leaveLength_);
  }
  RestoreShellSettings();
}

// ---- Signals

void PosixTerminal::OnCrash() {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->RestoreAfterCrash();
}

void PosixTerminal::OnResize(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->resizePending_ = 1;
}
void PosixTerminal::OnStop(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->stopPending_ = 1;
}
void PosixTerminal::OnContinue(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->continuePending_ = 1;
}

// Once for the terminal's life, however often it is opened.
void PosixTerminal::InstallHandlers() {
  static_assert(std::size(HandledSignals) == HandledSignalCount);
  if (handlersInstalled_) return;
  HandlingTerminal.store(this);
  handlersInstalled_ = true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < HandledSignalCount; ++i) {
    int sig = HandledSignals[i];
    action.sa_handler = sig == SIGWINCH ? OnResize : sig == SIGTSTP ? OnStop : OnContinue;
    sigaction(sig, &action, &previousActions_[i]);
  }
  SetCrashRestore(OnCrash);
  InstallCrashHandlers();
}

void PosixTerminal::RestoreHandlers() {
  if (!handlersInstalled_) return;
  for (size_t i = 0; i < HandledSignalCount; ++i)
    sigaction(HandledSignals[i], &previousActions_[i], nullptr);
  handlersInstalled_ = false;
  SetCrashRestore(nullptr);
  PosixTerminal* self = this;
  HandlingTerminal.compare_exchange_strong(self, nullptr);
}

// Gives the terminal back, stops as a stop key would, and takes the
// terminal again when continued.
void PosixTerminal::Suspend() {
  stopPending_ = 0;
  GiveBackTerminal();
  raise(SIGSTOP);
  continuePending_ = 1;
}

// Acts on what the signal handlers noted. After any stop (by SIGSTOP too,
// which cannot be caught) the shell may have changed the terminal: it is
// taken again as at start and drawn in full.
void PosixTerminal::ServiceSignals() {
  if (stopPending_) Suspend();
  if (continuePending_) {
    continuePending_ = 0;
    TakeTerminal();
    resizePending_ = 1;  // the window may have changed meanwhile
  }
  if (resizePending_) {
    resizePending_ = 0;
    ReadSize();
    ForgetShown(writer_);
    noticeShown_ = false;
    PrepareLeaveSequence();
  }
}

}  // namespace console

// The crash path on POSIX systems: the crash handlers and what they undo.
#include "signals/crash_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>

namespace {

constexpr int CrashSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};

// Program-wide, because a signal handler is given nothing but the signal:
// the crash handler reaches what it undoes through these, and nothing else
// uses them. Each is written before the flag that lets the handler use it.
struct sigaction PreviousActions[std::size(CrashSignals)];
volatile std::sig_atomic_t Installed = 0;
std::atomic<void (*)()> CrashRestore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free,
              "a signal handler may only read a lock-free atomic");
int HiddenFolder = -1;
char HiddenName[NAME_MAX + 1];
volatile std::sig_atomic_t HiddenNoted = 0;

void OnCrashSignal(int sig) {
  if (void (*restore)() = CrashRestore.load()) restore();
  if (HiddenNoted) unlinkat(HiddenFolder, HiddenName, 0);
  HiddenNoted = 0;
  for (size_t i = 0; i < std::size(CrashSignals); ++i)
    if (CrashSignals[i] == sig) sigaction(sig, &PreviousActions[i], nullptr);
  // Blocked while this handler runs, it is delivered, now with its previous
  // action, as soon as the handler returns; a fault comes back at once.
  raise(sig);
}

}  // namespace

void InstallCrashHandlers() {
  if (Installed) return;
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &action, &PreviousActions[i]);
  Installed = 1;
}

void SetCrashRestore(void (*restore)()) {
  CrashRestore.store(restore);
}

void NoteHiddenFile(int folder, const char* name) {
  HiddenNoted = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  HiddenFolder = folder;
  std::strncpy(HiddenName, name, sizeof HiddenName - 1);
  HiddenName[sizeof HiddenName - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  HiddenNoted = 1;
}

void ForgetHiddenFile() {
  HiddenNoted = 0;
}

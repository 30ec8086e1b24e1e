// The crash path on Windows: a structured exception that nothing handles
// (an access violation, a division by zero, an illegal instruction) and
// abort(), which the C runtime raises as SIGABRT. Either first runs the
// terminal's give-back of the console, then deletes the hidden file of a
// write-back under way, and then lets the process end as it would have:
// the exception goes on to the filter that was there before (the system's
// error reporting, or a debugger), and SIGABRT to its default action.
//
// What the crash path reads is written before the flag that lets it read
// it, as on POSIX; the path is copied whole, so no allocation happens here.
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cwchar>
#include <iterator>

#include "signals/crash_cleanup.h"

namespace {

std::atomic<bool> Installed{false};
LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter = nullptr;
std::atomic<void (*)()> CrashRestore{nullptr};
// Long enough for the long form of any path (\\?\ and 32767 characters).
wchar_t HiddenPath[32768];
std::atomic<bool> HiddenNoted{false};
// The crash path runs once, whichever way it came.
std::atomic<bool> CleanedUp{false};

void CleanUp() {
  if (CleanedUp.exchange(true)) return;
  if (void (*restore)() = CrashRestore.load()) restore();
  if (HiddenNoted.exchange(false)) DeleteFileW(HiddenPath);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  CleanUp();
  return PreviousFilter != nullptr ? PreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int sig) {
  CleanUp();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void InstallCrashHandlers() {
  if (Installed.exchange(true)) return;
  PreviousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
}

void SetCrashRestore(void (*restore)()) {
  CrashRestore.store(restore);
}

void NoteHiddenFile(const wchar_t* path) {
  HiddenNoted.store(false);
  size_t length = std::wcslen(path);
  if (length >= std::size(HiddenPath)) return;  // no such path: nothing to remove
  std::wmemcpy(HiddenPath, path, length + 1);
  HiddenNoted.store(true);
}

void ForgetHiddenFile() {
  HiddenNoted.store(false);
}

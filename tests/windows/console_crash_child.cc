// A program that crashes on purpose, for the crash path's test: it
// registers a give-back that leaves a marker file (as the terminal's
// give-back of the console would run), notes a hidden file unless told to
// forget it, and then dies by an access violation or abort():
//   console_crash_child fault|abort|forgotten MARKER HIDDEN
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "signals/crash_cleanup.h"

namespace {

const wchar_t* MarkerPath = nullptr;

void LeaveMarker() {
  HANDLE marker = CreateFileW(MarkerPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  MarkerPath = argv[2];
  InstallCrashHandlers();
  SetCrashRestore(LeaveMarker);
  NoteHiddenFile(argv[3]);
  if (std::wcscmp(argv[1], L"forgotten") == 0) ForgetHiddenFile();
  if (std::wcscmp(argv[1], L"abort") == 0) std::abort();
  // A fault the compiler cannot see coming.
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

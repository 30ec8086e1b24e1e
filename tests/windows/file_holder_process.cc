// Starts file_holder.exe, which is built beside the test program, and
// waits until it holds the file.
#include "windows/file_holder_process.h"

#include <windows.h>

#include "windows/sibling_program.h"

// Runs the helper program as a child and talks to it through two named events. The constructor
// creates both events before the child starts, because the child only opens them by name, then
// waits for the ready event. Release sets the quit event, waits for the child and returns its exit
// status; the destructor calls it before closing the events.
FileHolderProcess::FileHolderProcess(const std::wstring& path, const wchar_t* sharing,
                                     const wchar_t* lock) {
  static unsigned count = 0;
  // The process id and the counter keep the event names apart between test programs and between
  // holders in one program.
  std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
  std::wstring readyName = L"usredit-ready-" + tag, quitName = L"usredit-quit-" + tag;
  ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  quit_ = CreateEventW(nullptr, TRUE, FALSE, quitName.c_str());
  std::wstring command = L"\"" + SiblingProgram(L"file_holder.exe") + L"\" \"" + path + L"\" " +
                         sharing + L" " + lock + L" " + readyName + L" " + quitName;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return;
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  HANDLE both[] = {ready_, process_};
  // Waiting on the process too ends the wait early if the child exits without holding the file;
  // only the ready event, at index 0, counts as started.
  started_ = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
}

unsigned long FileHolderProcess::Release() {
  DWORD status = 0xFFFFFFFF;
  if (process_ == nullptr) return status;
  SetEvent(quit_);
  WaitForSingleObject(process_, 30000);
  GetExitCodeProcess(process_, &status);
  CloseHandle(process_);
  // Makes a second Release, such as the destructor's, return at once.
  process_ = nullptr;
  return status;
}

FileHolderProcess::~FileHolderProcess() {
  Release();
  if (ready_ != nullptr) CloseHandle(ready_);
  if (quit_ != nullptr) CloseHandle(quit_);
}

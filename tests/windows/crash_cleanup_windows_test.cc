// The crash path on Windows, in a real process that dies: the registered
// give-back runs, the noted hidden file is deleted, and the process ends as
// it would have without the handlers.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the crash child and returns its exit code.
DWORD RunChild(const std::wstring& mode, const fs::path& marker, const fs::path& hidden) {
  std::wstring command = L"\"" + fs::path(CRASH_CHILD).wstring() + L"\" " + mode + L" \"" +
                         marker.wstring() + L"\" \"" + hidden.wstring() + L"\"";
  // The child's output, and the report a debugger writes of its crash, go
  // nowhere.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE nowhere =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
  PROCESS_INFORMATION process{};
  // No error dialog, no debugger: the child is to die as a service would.
  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  SetErrorMode(previousMode);
  CloseHandle(nowhere);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) return 0;
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

TEST(CrashCleanupWindows, AFaultOrAnAbortGivesBackAndRemovesTheHiddenFile) {
  const struct {
    const wchar_t* mode;
    DWORD status;  // as the process would have ended without the handlers
  } cases[] = {
      {L"fault", static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)},
      {L"abort", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fs::path(c.mode).string());
    TempFolder folder;
    fs::path marker = folder.Path() / L"restored";
    fs::path hidden = folder.Path() / L".QUIZMAR.USR.new";
    WriteText(hidden, "half a table");
    EXPECT_EQ(RunChild(c.mode, marker, hidden), c.status);
    EXPECT_TRUE(fs::exists(marker)) << "the give-back did not run";
    EXPECT_FALSE(fs::exists(hidden)) << "the hidden file was left behind";
  }
}

TEST(CrashCleanupWindows, AForgottenHiddenFileIsLeftAlone) {
  TempFolder folder;
  fs::path marker = folder.Path() / L"restored";
  // Forgotten: it has become the user file.
  fs::path hidden = folder.Path() / L"QUIZMAR.USR";
  WriteText(hidden, "the table");
  EXPECT_EQ(RunChild(L"forgotten", marker, hidden), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_TRUE(fs::exists(hidden));
}

}  // namespace

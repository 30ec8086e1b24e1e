// The tests' own folders on Windows: a new name under the temporary folder,
// and the rescue folder named by TMP and TEMP, where GetTempPath looks.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/temp_folder.h"

namespace {

std::filesystem::path MakeFolder(const wchar_t* prefix) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::wstring name = prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    std::filesystem::path candidate = base / name;
    if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

bool Get(const wchar_t* name, std::wstring& value) {
  wchar_t buffer[32768];
  DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
  if (length == 0 || length >= 32768) return false;
  value.assign(buffer, length);
  return true;
}

}  // namespace

TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
  path_ = MakeFolder(L"usredit-test-");
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // Tests may leave read-only files behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path_, ignored);
}

// The rescue folder stands in for the temporary folder: TMP is the variable
// GetTempPath reads first, TEMP the next; both are put back afterwards.
RescueFolder::RescueFolder() {
  path_ = MakeFolder(L"usredit-rescue-");
  std::wstring tmp, temp;
  hadTmpdir_ = Get(L"TMP", tmp);
  hadRuntime_ = Get(L"TEMP", temp);
  previousTmpdir_ = std::filesystem::path(tmp).string();
  previousRuntime_ = std::filesystem::path(temp).string();
  SetEnvironmentVariableW(L"TMP", path_.c_str());
  SetEnvironmentVariableW(L"TEMP", path_.c_str());
}

RescueFolder::~RescueFolder() {
  SetEnvironmentVariableW(L"TMP",
                          hadTmpdir_ ? std::filesystem::path(previousTmpdir_).c_str() : nullptr);
  SetEnvironmentVariableW(L"TEMP",
                          hadRuntime_ ? std::filesystem::path(previousRuntime_).c_str() : nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The rescue copy of a failed write-back on Windows: the table that could
// not be written goes to a user file of its own, so that the operator's
// work survives the run-time error stop. It is tried beside the file first,
// then in the temporary folder and the user's profile folder; each try that
// fails part-way removes what it made.
#include "userfile/write_back_steps_windows.h"

namespace {

// Writes the bytes to a new file in the folder and flushes it; the file's
// path, or empty and code set.
std::wstring WriteCopyIn(UserFile::State& state, size_t size, const std::wstring& folder,
                         const wchar_t* prefix, DWORD& code) {
  HiddenFile copy;
  if ((code = copy.Create(folder, prefix, state.Remembered.Name, L".rescue-")) != 0) return {};
  if (WriteAt(copy.File.Get(), state.Written, size, 0) != size ||
      !FlushFileBuffers(copy.File.Get()) || !copy.File.Close()) {
    code = GetLastError();
    if (code == ERROR_SUCCESS) code = ERROR_DISK_FULL;
    copy.Remove();
    return {};
  }
  std::wstring path = copy.Path;
  copy.Keep();
  return path;
}

// The temporary folder, then the user's profile folder.
std::wstring OtherFolder(int which) {
  wchar_t folder[32768];
  DWORD length = which == 0 ? GetTempPathW(32768, folder)
                            : GetEnvironmentVariableW(L"USERPROFILE", folder, 32768);
  if (length == 0 || length >= 32768) return {};
  return std::wstring(folder, length);
}

}  // namespace

std::string KeepRescueCopy(UserFile::State& state, const UserTable& table) {
  // The operator's work is at stake: a stop does not cut this short.
  state.Stop.BeginCommit();
  const size_t size = EncodeUnmarked(table, state.Written);
  DWORD code = ERROR_PATH_NOT_FOUND;
  std::wstring path;
  if (!state.Remembered.Folder.empty())
    path = WriteCopyIn(state, size, state.Remembered.Folder, L"", code);
  for (int which = 0; which < 2 && path.empty(); ++which) {
    std::wstring folder = OtherFolder(which);
    if (!folder.empty()) path = WriteCopyIn(state, size, folder, L"usredit-", code);
  }
  state.Stop.EndCommit();
  if (!path.empty()) return "your changes are in " + PathInWords(path) + ".";
  return "your changes could not be kept in a file of their own anywhere: " + SystemMessage(code) +
         ".";
}

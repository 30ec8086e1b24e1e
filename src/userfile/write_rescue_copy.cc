// The rescue copy of a failed write-back: the table that could not be
// written goes to a user file of its own, so that the operator's work
// survives the run-time error stop. It is tried beside the file first, then
// in the user's own folders; each try that fails part-way removes what it
// made.
#include "userfile/write_back_steps.h"

namespace {

// Writes the bytes to a new file in the folder and flushes it: the file's
// path in words, or empty and code set.
std::string WriteCopyIn(UserFile::State& state, const ByteBuffer& bytes, const FolderRef& folder,
                        const char* prefix, int& code) {
  FileCalls& calls = *state.Calls;
  HiddenFile copy(calls);
  if ((code = copy.Create(folder, prefix, state.Remembered.Name, ".rescue-", true)) != 0) return {};
  size_t moved = 0;
  if ((code = calls.WriteAt(copy.File.Get(), bytes.data(), bytes.size(), 0, moved)) != 0 ||
      (code = calls.Flush(copy.File.Get())) != 0 || (code = copy.File.Close()) != 0)
    return {};
  std::string path = copy.InWords();
  copy.Keep();
  return path;
}

}  // namespace

std::string KeepRescueCopy(UserFile::State& state, const UserTable& table) {
  FileCalls& calls = *state.Calls;
  // The operator's work is at stake: a stop does not cut this short.
  state.Stop.BeginCommit();
  const ByteBuffer bytes = TableBytes(table);
  int code = 0;
  std::string path;
  if (state.Remembered.Folder.Known())
    path = WriteCopyIn(state, bytes, state.Remembered.Folder, "", code);
  for (int index = 0; index < OtherFolderCount && path.empty(); ++index) {
    OpenedFolder folder(calls);
    if (calls.OpenOtherFolder(index, folder.Folder))
      path = WriteCopyIn(state, bytes, folder.Folder, "usredit-", code);
  }
  state.Stop.EndCommit();
  if (!path.empty()) return "your changes are in " + path + ".";
  if (code == 0) return "your changes could not be kept in a file of their own anywhere.";
  return "your changes could not be kept in a file of their own anywhere: " + calls.Words(code) +
         ".";
}

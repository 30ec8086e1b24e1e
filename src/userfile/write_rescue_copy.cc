// The rescue copy of a failed write-back: the table that could not be
// written goes to a user file of its own, so that the operator's work
// survives the run-time error stop. It is tried beside the file first, then
// in the folders a user may always write to; each try that fails part-way
// removes what it made.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "userfile/write_back_steps.h"

namespace {

// Writes the bytes to a new file in the folder and flushes it; the file's
// path, or empty and err set.
std::string WriteCopyIn(UserFile::State& state, size_t size, int folder, const char* folderPath,
                        const char* prefix, int& err) {
  HiddenFile copy(state.Stop);
  if (copy.Create(folder, folderPath, prefix, state.Remembered.Name, ".rescue-") < 0) {
    err = errno;
    return {};
  }
  errno = ENOSPC;  // what a write that stores fewer bytes without an error means
  if (WriteFully(state.Stop, copy.File.Get(), state.Written, size) != static_cast<ssize_t>(size) ||
      Retrying(state.Stop, [&] { return fsync(copy.File.Get()); }) != 0 || copy.File.Close() != 0) {
    err = errno;
    copy.Remove();
    return {};
  }
  std::string path = copy.Path;
  copy.Keep();
  return path;
}

}  // namespace

std::string KeepRescueCopy(UserFile::State& state, const UserTable& table) {
  // The operator's work is at stake: a stop does not cut this short.
  state.Stop.BeginCommit();
  const size_t size = EncodeTable(state, table);
  const RememberedFile& remembered = state.Remembered;
  int err = 0;
  std::string path;
  if (remembered.Folder.Open())
    path = WriteCopyIn(state, size, remembered.Folder.Get(), remembered.FolderPath, "", err);
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR", "", "HOME"}) {
    if (!path.empty()) break;
    const char* where = variable[0] == '\0' ? "/tmp" : std::getenv(variable);
    if (where == nullptr || where[0] != '/') continue;
    FileDescriptor folder(
        Retrying(state.Stop, [&] { return open(where, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.Open()) {
      err = errno;
      continue;
    }
    path = WriteCopyIn(state, size, folder.Get(), where, "usredit-", err);
  }
  state.Stop.EndCommit();
  if (!path.empty()) return "your changes are in " + path + ".";
  return std::string("your changes could not be kept in a file of their own anywhere: ") +
         std::strerror(err) + ".";
}

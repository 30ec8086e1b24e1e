// The write-back for a file that a rename may not replace (other hard links,
// an identity that a new file cannot take, a folder that refuses new files
// or the rename): the old file is rewritten through its descriptor, after a
// flushed recovery copy of its bytes. A failure part-way writes those bytes
// back; where even that fails, the copy stays and the sentence names it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "userfile/check_places.h"
#include "userfile/write_back_steps.h"

namespace {

// The recovery copy goes beside the file when the folder takes new files,
// else into the user's runtime folder or the temporary folder.
int CreateRecoveryCopy(UserFile::State& state, HiddenFile& copy, FileDescriptor& otherFolder) {
  const RememberedFile& remembered = state.Remembered;
  const char* name = remembered.Name;
  int fd = copy.Create(remembered.Folder.Get(), remembered.FolderPath, ".", name, ".recovery-");
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* where = std::getenv(variable);
    if (where == nullptr || where[0] != '/') continue;
    otherFolder.Reset(
        Retrying(state.Stop, [&] { return open(where, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (otherFolder.Open() &&
        (fd = copy.Create(otherFolder.Get(), where, "usredit-", name, ".recovery-")) >= 0)
      return fd;
  }
  otherFolder.Reset(
      Retrying(state.Stop, [] { return open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!otherFolder.Open()) return -1;
  return copy.Create(otherFolder.Get(), "/tmp", "usredit-", name, ".recovery-");
}

}  // namespace

StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, int fd,
                          struct stat& written) {
  StopControl& stop = state.Stop;
  HiddenFile copy(stop);
  FileDescriptor otherFolder;
  if (CreateRecoveryCopy(state, copy, otherFolder) < 0)
    return StepFailedOrStopped(stop, errno, FileOperation::Open, place::WriteRecoveryCopy,
                               "could not make a recovery copy of " + state.Path);
  if (CopyFile(state, fd, copy.File.Get()) != 0 ||
      Retrying(stop, [&] { return fsync(copy.File.Get()); }) != 0) {
    int err = errno;
    copy.Remove();
    return StepFailedOrStopped(stop, err, FileOperation::Write, place::WriteRecoveryCopy,
                               "could not make a recovery copy of " + state.Path);
  }
  if (stop.StopRequested()) {
    copy.Remove();
    return {Step::Interrupted, {}};
  }

  stop.BeginCommit();
  auto restore = [&](IoResult failure) {
    if (CopyFile(state, copy.File.Get(), fd) == 0 && fsync(fd) == 0) {
      copy.Remove();
      failure.Detail += " " + state.Path + " was put back as it was.";
    } else {
      failure.Detail += std::string(" The old records are kept in ") + copy.Path + ".";
    }
    stop.EndCommit();
    return StepFailed(std::move(failure));
  };
  if (Retrying(stop, [&] { return lseek(fd, 0, SEEK_SET); }) < 0) {
    int err = errno;
    copy.Remove();
    stop.EndCommit();
    return StepFailed(
        HostFailure(err, FileOperation::Write, place::WriteSeek, "could not rewind " + state.Path));
  }
  const off_t newSize = static_cast<off_t>(CountUnmarked(table)) * RecordSize;
  if (StepResult r = WriteRecords(state, table, fd); r.Outcome != Step::Done)
    return restore(std::move(r.Failure));
  if (Retrying(stop, [&] { return ftruncate(fd, newSize); }) != 0)
    return restore(HostFailure(errno, FileOperation::Write, place::WriteTruncate,
                               "could not cut " + state.Path + " to its new length"));
  if (Retrying(stop, [&] { return fsync(fd); }) != 0)
    return restore(
        HostFailure(errno, FileOperation::Sync, place::WriteSync, "could not flush " + state.Path));
  if (Retrying(stop, [&] { return fstat(fd, &written); }) != 0) written.st_size = newSize;
  copy.Remove();
  stop.EndCommit();
  return {};
}

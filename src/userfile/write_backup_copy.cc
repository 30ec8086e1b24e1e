// The backup that a write-back keeps when the program asks for one: the old
// file's bytes, as the name holds them now, in a hidden file that is flushed
// and renamed over the backup's name beside the file.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "userfile/check_places.h"
#include "userfile/write_back_steps.h"

StepResult KeepBackupCopy(UserFile::State& state, int oldFd) {
  const StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const int folder = remembered.Folder.Get();
  std::string name = BackupName(remembered);
  auto failed = [&](int err, FileOperation operation, const std::string& what) {
    return StepFailed(HostFailure(err, operation, place::WriteBackup, what));
  };
  if (name == remembered.Name)
    return StepFailed(Failure(error_number::AccessDenied, place::WriteBackup,
                              "the backup of " + state.Path + " would replace the file itself."));
  HiddenFile copy(stop);
  int fd = copy.Create(folder, remembered.FolderPath, ".", remembered.Name, ".bak-");
  if (fd < 0)
    return StepFailedOrStopped(stop, errno, FileOperation::Open, place::WriteBackup,
                               "could not create the backup " + BackupPathInWords(state));
  auto discard = [&](StepResult r) {
    copy.Remove();
    return r;
  };
  if (CopyFile(state, oldFd, fd) != 0)
    return discard(failed(errno, FileOperation::Write,
                          "could not copy " + state.Path + " to " + BackupPathInWords(state)));
  Retrying(stop, [&] { return fchown(fd, remembered.Owner, remembered.Group); });  // where allowed
  if (Retrying(stop, [&] { return fchmod(fd, remembered.Mode & 07777); }) != 0 ||
      Retrying(stop, [&] { return fsync(fd); }) != 0)
    return discard(
        failed(errno, FileOperation::Sync, "could not flush " + BackupPathInWords(state)));
  if (copy.File.Close() != 0)
    return discard(
        failed(errno, FileOperation::Close, "could not close " + BackupPathInWords(state)));
  if (Retrying(stop, [&] { return renameat(folder, copy.Name, folder, name.c_str()); }) != 0)
    return discard(failed(errno, FileOperation::Rename,
                          "could not put the backup " + BackupPathInWords(state) + " in place"));
  copy.Name[0] = '\0';
  return {};
}

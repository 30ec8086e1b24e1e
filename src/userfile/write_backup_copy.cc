// The backup that a write-back keeps when the program asks for one: the old
// file's bytes, as the name holds them now, in a hidden file that takes the
// file's owner, group and mode as they are now, is flushed and is renamed
// over the backup's name beside the file.
#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "userfile/check_places.h"
#include "userfile/write_back_steps.h"

namespace {

// Gives the backup the file's owner, group and permission bits as they are
// now, where allowed, and never more access than the file gives: without
// the file's group the group has none, and an access list that the folder
// handed down is dropped. False and errno when the bits cannot be set.
bool GiveNoWiderAccess(const StopControl& stop, int fd, const struct stat& file) {
  if (Retrying(stop, [&] { return fchown(fd, file.st_uid, file.st_gid); }) != 0)
    Retrying(stop, [&] { return fchown(fd, static_cast<uid_t>(-1), file.st_gid); });
  struct stat backup;
  if (Retrying(stop, [&] { return fstat(fd, &backup); }) != 0) return false;
  mode_t mode = file.st_mode & 0777;
  if (backup.st_gid != file.st_gid) mode &= ~static_cast<mode_t>(0070);
  if (fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP &&
      errno != ENOSYS)
    return false;
  return Retrying(stop, [&] { return fchmod(fd, mode); }) == 0;
}

}  // namespace

StepResult KeepBackupCopy(UserFile::State& state, int oldFd, const struct stat& now) {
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
  copy.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    copy.Remove();
    return r;
  };
  if (CopyFile(state, oldFd, fd) != 0)
    return discard(failed(errno, FileOperation::Write,
                          "could not copy " + state.Path + " to " + BackupPathInWords(state)));
  if (!GiveNoWiderAccess(stop, fd, now))
    return discard(failed(errno, FileOperation::Write,
                          "could not set the permissions of " + BackupPathInWords(state)));
  if (Retrying(stop, [&] { return fsync(fd); }) != 0)
    return discard(
        failed(errno, FileOperation::Sync, "could not flush " + BackupPathInWords(state)));
  if (copy.File.Close() != 0)
    return discard(
        failed(errno, FileOperation::Close, "could not close " + BackupPathInWords(state)));
  if (Retrying(stop, [&] { return renameat(folder, copy.Name, folder, name.c_str()); }) != 0)
    return discard(failed(errno, FileOperation::Rename,
                          "could not put the backup " + BackupPathInWords(state) + " in place"));
  copy.Keep();
  return {};
}

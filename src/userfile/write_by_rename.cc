// The usual write-back: the records go to a new hidden file in the same
// folder, which is given the old file's owner, group, mode and extended
// attributes, flushed, and renamed over the old one; then the folder is
// flushed. Until the rename the old file is untouched.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "userfile/check_places.h"
#include "userfile/file_identity.h"
#include "userfile/write_back_steps.h"

namespace {

// Renames the new file over the name, then flushes the folder: the commit.
// replacing: a regular file stands under the name, which a folder may
// refuse to let us replace (Refused).
StepResult RenameIntoPlace(UserFile::State& state, HiddenFile& fresh, bool replacing) {
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const int folder = remembered.Folder.Get();
  // From here on the write-back finishes: Retrying no longer gives up on a stop.
  stop.BeginCommit();
  if (Retrying(stop, [&] { return renameat(folder, fresh.Name, folder, remembered.Name); }) != 0) {
    int err = errno;
    stop.EndCommit();
    fresh.Remove();
    // A sticky folder lets us create a file but not replace another's.
    if ((err == EACCES || err == EPERM) && replacing) return {Step::Refused, {}};
    return StepFailed(HostFailure(err, FileOperation::Rename, place::WriteRename,
                                  "could not put the new " + state.Path + " in place"));
  }
  fresh.Keep();
  // The rename is only durable once the folder itself is flushed.
  if (remembered.FolderSyncable) {
    int rc = Retrying(stop, [&] { return fsync(folder); });
    if (rc != 0 && errno != EINVAL) {
      int err = errno;
      stop.EndCommit();
      return StepFailed(HostFailure(err, FileOperation::Sync, place::WriteSyncFolder,
                                    "could not flush the folder " + FolderAsGiven(state.Path)));
    }
  }
  stop.EndCommit();
  return {};
}

}  // namespace

StepResult ReplaceByRename(UserFile::State& state, const UserTable& table, int oldFd,
                           const struct stat* old, struct stat& written) {
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const int folder = remembered.Folder.Get();
  HiddenFile fresh(stop);
  int fd = fresh.Create(folder, remembered.FolderPath, ".", remembered.Name, ".new-");
  if (fd < 0) {
    int err = errno;
    if (stop.Interrupted(err)) return {Step::Interrupted, {}};
    if (err == EACCES || err == EPERM) return {Step::Refused, {}};
    if (err == ENOENT)
      return StepFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                                "the folder " + FolderAsGiven(state.Path) + " no longer exists."));
    return StepFailed(HostFailure(err, FileOperation::Open, place::WriteCreate,
                                  "could not create a new file in " + FolderAsGiven(state.Path)));
  }
  fresh.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return r;
  };

  if (StepResult r = WriteRecords(state, table, fd); r.Outcome != Step::Done)
    return discard(std::move(r));
  if (old != nullptr) {
    if (!CopyIdentity(stop, oldFd, *old, fd)) return discard({Step::Refused, {}});
  } else {
    // Nothing regular stands under the name now: the new file takes the
    // loaded one's owner (where allowed) and mode.
    Retrying(stop, [&] { return fchown(fd, remembered.Owner, remembered.Group); });
    if (Retrying(stop, [&] { return fchmod(fd, remembered.Mode & 07777); }) != 0)
      return discard(
          StepFailed(HostFailure(errno, FileOperation::Write, place::WritePermissions,
                                 "could not set the permissions of the new " + state.Path)));
  }
  if (Retrying(stop, [&] { return fsync(fd); }) != 0)
    return discard(StepFailedOrStopped(stop, errno, FileOperation::Sync, place::WriteSync,
                                       "could not flush the new " + state.Path));
  if (stop.StopRequested()) return discard({Step::Interrupted, {}});
  if (Retrying(stop, [&] { return fstat(fd, &written); }) != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Query, place::WriteClose,
                                          "could not query the new " + state.Path)));
  if (fresh.File.Close() != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Close, place::WriteClose,
                                          "could not close the new " + state.Path)));

  return RenameIntoPlace(state, fresh, old != nullptr);
}

// The repair, over the write-back's own steps: the hidden new file, the
// backup copy and the two strategies (write_back_steps.h). What it checks
// instead of a comparison with a loaded file is that the file is still the
// damaged one, or still absent.
#include "userfile/repair_user_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "userfile/check_places.h"
#include "userfile/write_back_steps.h"

namespace {

RepairResult Repaired(StepResult step) {
  switch (step.Outcome) {
    case Step::Done:
      return {};
    case Step::Interrupted:
      return {RepairOutcome::Interrupted, {}};
    case Step::Refused:
    case Step::Failed:
      break;
  }
  return {RepairOutcome::Failed, std::move(step.Failure)};
}

bool StillDamaged(const struct stat& info) {
  return info.st_size < static_cast<off_t>(RecordSize) ||
         info.st_size >= static_cast<off_t>(LoadCapacity);
}

// Opens the folder the path names and remembers it, with the name there.
IoResult OpenFolderOfMissingFile(UserFile::State& state) {
  RememberedFile& file = state.Remembered;
  const char* name = PathBaseName(state.Path);
  if (std::strlen(name) > NAME_MAX)
    return HostFailure(ENAMETOOLONG, FileOperation::Open, place::RepairFolder,
                       "could not create " + state.Path);
  char resolved[PATH_MAX];
  if (realpath(FolderAsGiven(state.Path).c_str(), resolved) == nullptr)
    return HostFailure(errno, FileOperation::Open, place::RepairFolder,
                       "could not find the folder that holds " + state.Path);
  std::strcpy(file.FolderPath, resolved);
  std::strcpy(file.Name, name);
  int folder = Retrying(state.Stop,
                        [&] { return open(file.FolderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0)
    return HostFailure(errno, FileOperation::Open, place::RepairFolder,
                       std::string("could not open the folder ") + file.FolderPath);
  file.Folder.Reset(folder);
  file.FolderSyncable = true;
  return {};
}

// Puts the new file under the name only if the name holds nothing: an
// atomic rename that refuses to replace, or, where the file system lacks
// it, a hard link, after which the hidden name is removed.
int PlaceWithoutReplacing(const StopControl& stop, HiddenFile& fresh, const char* name) {
  int folder = fresh.Folder;
  int rc =
      Retrying(stop, [&] { return renameat2(folder, fresh.Name, folder, name, RENAME_NOREPLACE); });
  if (rc == 0) fresh.Name[0] = '\0';
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS)) return rc;
  return Retrying(stop, [&] { return linkat(folder, fresh.Name, folder, name, 0); });
}

RepairResult CreateMissing(UserFile::State& state, const UserTable& table) {
  StopControl& stop = state.Stop;
  if (IoResult r = OpenFolderOfMissingFile(state); r.Failed())
    return {RepairOutcome::Failed, std::move(r)};
  const RememberedFile& remembered = state.Remembered;
  const int folder = remembered.Folder.Get();
  struct stat there;
  if (fstatat(folder, remembered.Name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link to nothing, say: the load found no file, yet the name holds
    // something that the import does not replace.
    if (!S_ISREG(there.st_mode)) return {RepairOutcome::NotRepairable, {}};
    return {RepairOutcome::ChangedOnDisk, {}};
  }

  HiddenFile fresh(stop);
  int fd = fresh.Create(folder, remembered.FolderPath, ".", remembered.Name, ".new-");
  if (fd < 0)
    return Repaired(
        StepFailedOrStopped(stop, errno, FileOperation::Open, place::WriteCreate,
                            "could not create a new file in " + FolderAsGiven(state.Path)));
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return Repaired(std::move(r));
  };
  if (StepResult r = WriteRecords(state, table, fd); r.Outcome != Step::Done)
    return discard(std::move(r));
  // A new file as any program makes one: 0666 less the umask.
  mode_t mask = umask(0);
  umask(mask);
  if (Retrying(stop, [&] { return fchmod(fd, 0666 & ~mask); }) != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Write, place::WritePermissions,
                                          "could not set the permissions of " + state.Path)));
  if (Retrying(stop, [&] { return fsync(fd); }) != 0)
    return discard(StepFailedOrStopped(stop, errno, FileOperation::Sync, place::WriteSync,
                                       "could not flush the new " + state.Path));
  if (fresh.File.Close() != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Close, place::WriteClose,
                                          "could not close the new " + state.Path)));
  if (stop.StopRequested()) return discard({Step::Interrupted, {}});

  stop.BeginCommit();
  int rc = PlaceWithoutReplacing(stop, fresh, remembered.Name);
  int err = errno;
  fresh.Remove();
  if (rc != 0) {
    stop.EndCommit();
    if (err == EEXIST) return {RepairOutcome::ChangedOnDisk, {}};
    return {RepairOutcome::Failed,
            HostFailure(err, FileOperation::Rename, place::RepairPlace,
                        "could not put the new " + state.Path + " in place")};
  }
  rc = Retrying(stop, [&] { return fsync(folder); });
  err = errno;
  stop.EndCommit();
  if (rc != 0 && err != EINVAL)
    return {RepairOutcome::Failed,
            HostFailure(err, FileOperation::Sync, place::WriteSyncFolder,
                        "could not flush the folder " + FolderAsGiven(state.Path))};
  return {};
}

RepairResult ReplaceDamaged(UserFile::State& state, const UserTable& table) {
  StopControl& stop = state.Stop;
  FileDescriptor old(Retrying(
      stop, [&] { return open(state.Path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
  if (!old.Open()) {
    int err = errno;
    if (stop.Interrupted(err)) return {RepairOutcome::Interrupted, {}};
    if (err == ENOENT) return {RepairOutcome::ChangedOnDisk, {}};
    // A lease or a mandatory lock elsewhere: held by another program.
    if (err == EAGAIN || err == EWOULDBLOCK) return {RepairOutcome::Locked, {}};
    return {RepairOutcome::Failed, HostFailure(err, FileOperation::Open, place::WriteOpen,
                                               "could not open " + state.Path + " for writing")};
  }
  struct stat now;
  if (Retrying(stop, [&] { return fstat(old.Get(), &now); }) != 0 || !S_ISREG(now.st_mode))
    return {RepairOutcome::NotRepairable, {}};
  if (IoResult r = ResolveFolder(state, now); r.Failed())
    return {RepairOutcome::Failed, std::move(r)};
  switch (LockWholeFile(stop, old.Get(), LockKind::Exclusive, LockWaitMs)) {
    case LockResult::Interrupted:
      return {RepairOutcome::Interrupted, {}};
    case LockResult::HeldElsewhere:
      return {RepairOutcome::Locked, {}};
    case LockResult::Taken:
    case LockResult::Unsupported:
      break;
  }
  // Under the lock: still the file under the name, and still one the load
  // cannot take.
  struct stat there;
  const RememberedFile& remembered = state.Remembered;
  if (Retrying(stop, [&] { return fstat(old.Get(), &now); }) != 0 ||
      fstatat(remembered.Folder.Get(), remembered.Name, &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      there.st_dev != now.st_dev || there.st_ino != now.st_ino || !StillDamaged(now))
    return {RepairOutcome::ChangedOnDisk, {}};

  if (state.KeepBackup) {
    if (StepResult b = KeepBackupCopy(state, old.Get(), now); b.Outcome != Step::Done)
      return Repaired(std::move(b));
  }
  struct stat written;
  StepResult r{Step::Refused, {}};
  // Other hard links must go on seeing the one file.
  if (now.st_nlink <= 1) r = ReplaceByRename(state, table, old.Get(), &now, written);
  if (r.Outcome == Step::Refused) r = RewriteInPlace(state, table, old.Get(), written);
  RepairResult result = Repaired(std::move(r));
  if (result.Outcome == RepairOutcome::Written) result.OldSize = now.st_size;
  return result;
}

}  // namespace

RepairResult RepairUserFile(UserFile& file, const UserTable& table, FileDamage damage) {
  UserFile::State& state = file.Internals();
  if (state.Stop.StopRequested()) return {RepairOutcome::Interrupted, {}};
  RepairResult result =
      damage == FileDamage::Missing ? CreateMissing(state, table) : ReplaceDamaged(state, table);
  // A failure while a stop is pending (most often EINTR) counts as the stop.
  if (result.Outcome == RepairOutcome::Failed && state.Stop.StopRequested())
    return {RepairOutcome::Interrupted, {}};
  return result;
}

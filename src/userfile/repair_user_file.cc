// The repair, over the write-back's own steps: the hidden new file, the
// backup copy and the two strategies (write_back_steps.h). What it checks
// instead of a comparison with a loaded file is that the file is still the
// damaged one, or still absent.
#include "userfile/repair_user_file.h"

#include "userfile/path_words.h"
#include "userfile/table_bytes.h"
#include "userfile/write_back_steps.h"

namespace {

RepairResult Repaired(StepResult step) {
  switch (step.Outcome) {
    case Step::Done:
      return {};
    case Step::Interrupted:
      return {RepairOutcome::Interrupted, {}};
    case Step::Changed:
      return {RepairOutcome::ChangedOnDisk, {}};
    case Step::Refused:
    case Step::Failed:
      break;
  }
  return {RepairOutcome::Failed, std::move(step.Failure)};
}

bool StillDamaged(const FileStatus& status) {
  return status.Size < static_cast<long long>(RecordSize) ||
         status.Size >= static_cast<long long>(LoadCapacity);
}

// Opens the folder the path names and remembers it, with the name there.
IoResult OpenFolderOfMissingFile(UserFile::State& state) {
  FileCalls& calls = *state.Calls;
  RememberedFile& file = state.Remembered;
  const std::string name = PathBaseName(state.Path);
  calls.CloseFolder(file.Folder);
  if (name.size() > calls.NameMax())
    return Failure(error_number::PathNotFound, place::RepairFolder,
                   "could not create " + state.Path + ": its name is too long.");
  if (int code = calls.OpenFolderOf(state.Path, file.Folder); code != 0) {
    if (file.Folder.Known())
      return SystemFailure(calls, code, FileOperation::Open, place::RepairFolder,
                           "could not open the folder " + file.Folder.Path);
    return SystemFailure(calls, code, FileOperation::Open, place::RepairFolder,
                         "could not find the folder that holds " + state.Path);
  }
  file.Name = name;
  return {};
}

RepairResult CreateMissing(UserFile::State& state, const UserTable& table) {
  FileCalls& calls = *state.Calls;
  StopControl& stop = state.Stop;
  if (IoResult r = OpenFolderOfMissingFile(state); r.Failed())
    return {RepairOutcome::Failed, std::move(r)};
  const RememberedFile& remembered = state.Remembered;
  FileStatus there;
  if (calls.StatusInFolder(remembered.Folder, remembered.Name, there) == 0) {
    // A link to nothing, say: the load found no file, yet the name holds
    // something that the import does not replace.
    if (there.Kind != FileKind::Regular) return {RepairOutcome::NotRepairable, {}};
    return {RepairOutcome::ChangedOnDisk, {}};
  }

  HiddenFile fresh(calls);
  if (int code = fresh.Create(remembered.Folder, ".", remembered.Name, ".new-"); code != 0)
    return Repaired(
        StepFailedOrStopped(calls, code, FileOperation::Open, place::WriteCreate,
                            "could not create a new file in " + FolderAsGiven(state.Path)));
  fresh.RemoveOnCrash();
  const FileId file = fresh.File.Get();
  if (StepResult r = WriteRecords(state, table, TableBytes(table), file); r.Outcome != Step::Done)
    return Repaired(std::move(r));
  if (int code = calls.TakeNewFileAccess(file); code != 0)
    return Repaired(
        StepFailed(SystemFailure(calls, code, FileOperation::Write, place::WritePermissions,
                                 "could not set the permissions of " + state.Path)));
  if (int code = calls.Flush(file); code != 0)
    return Repaired(StepFailedOrStopped(calls, code, FileOperation::Sync, place::WriteSync,
                                        "could not flush the new " + state.Path));
  if (int code = fresh.File.Close(); code != 0)
    return Repaired(StepFailed(SystemFailure(calls, code, FileOperation::Close, place::WriteClose,
                                             "could not close the new " + state.Path)));
  if (stop.StopRequested()) return {RepairOutcome::Interrupted, {}};

  // Nothing that appeared under the name meanwhile is replaced.
  stop.BeginCommit();
  int code = calls.PlaceIfAbsent(remembered.Folder, fresh.Name, remembered.Name);
  if (code != 0) {
    stop.EndCommit();
    if (calls.Exists(code)) return {RepairOutcome::ChangedOnDisk, {}};
    return {RepairOutcome::Failed,
            SystemFailure(calls, code, FileOperation::Rename, place::RepairPlace,
                          "could not put the new " + state.Path + " in place")};
  }
  fresh.Keep();
  code = calls.FlushFolder(remembered.Folder);
  stop.EndCommit();
  if (code != 0)
    return {RepairOutcome::Failed,
            SystemFailure(calls, code, FileOperation::Sync, place::WriteSyncFolder,
                          "could not flush the folder " + FolderAsGiven(state.Path))};
  return {};
}

// Opens the damaged file as the path names it and resolves its folder.
std::optional<RepairResult> OpenDamaged(UserFile::State& state, OpenedFile& old, FileStatus& now) {
  FileCalls& calls = *state.Calls;
  RememberedFile& remembered = state.Remembered;
  if (int code = calls.OpenAsNamed(state.Path, OpenFor::ReadingAndWriting, old.Slot()); code != 0) {
    if (calls.Interrupted(code)) return RepairResult{RepairOutcome::Interrupted, {}};
    if (calls.Missing(code)) return RepairResult{RepairOutcome::ChangedOnDisk, {}};
    if (calls.HeldElsewhere(code)) return RepairResult{RepairOutcome::Locked, {}};
    if (code == FileCalls::NotARegularFile) return RepairResult{RepairOutcome::NotRepairable, {}};
    return RepairResult{RepairOutcome::Failed,
                        SystemFailure(calls, code, FileOperation::Open, place::WriteOpen,
                                      "could not open " + state.Path + " for writing")};
  }
  if (calls.Status(old.Get(), now) != 0 || now.Kind != FileKind::Regular)
    return RepairResult{RepairOutcome::NotRepairable, {}};
  calls.CloseFolder(remembered.Folder);
  if (int code = calls.ResolveFolder(state.Path, old.Get(), remembered.Folder, remembered.Name);
      code != 0)
    return RepairResult{RepairOutcome::Failed,
                        SystemFailure(calls, code, FileOperation::Open, place::LoadFolder,
                                      "could not find the folder that holds " + state.Path)};
  return std::nullopt;
}

RepairResult ReplaceDamaged(UserFile::State& state, const UserTable& table) {
  FileCalls& calls = *state.Calls;
  StopControl& stop = state.Stop;
  OpenedFile old(calls);
  FileStatus now;
  if (std::optional<RepairResult> end = OpenDamaged(state, old, now)) return *end;
  switch (LockWholeFile(calls, stop, old.Get(), LockKind::Exclusive, LockWaitMs)) {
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
  const RememberedFile& remembered = state.Remembered;
  FileStatus there;
  if (calls.Status(old.Get(), now) != 0 ||
      calls.StatusInFolder(remembered.Folder, remembered.Name, there) != 0 ||
      !there.SameFile(now) || !StillDamaged(now))
    return {RepairOutcome::ChangedOnDisk, {}};

  if (state.KeepBackup) {
    if (StepResult b = KeepBackupCopy(state, old.Get(), now); b.Outcome != Step::Done)
      return Repaired(std::move(b));
  }
  FileStatus written;
  RepairResult result = Repaired(WriteByEitherStrategy(
      state, table, TableBytes(table), CheckedFile{.File = old.Get(), .Status = now}, written));
  if (result.Outcome == RepairOutcome::Written) result.OldSize = now.Size;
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

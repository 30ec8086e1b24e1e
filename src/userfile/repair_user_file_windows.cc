// The repair on Windows, over the write-back's own steps: the hidden new
// file, the backup copy and the two strategies (write_back_steps_windows.h).
// What it checks instead of a comparison with a loaded file is that the file
// is still the damaged one, or still absent.
#include "userfile/check_places.h"
#include "userfile/path_text_windows.h"
#include "userfile/repair_user_file.h"
#include "userfile/write_back_steps_windows.h"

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

bool StillDamaged(const FileInfo& info) {
  return info.Size < static_cast<long long>(RecordSize) ||
         info.Size >= static_cast<long long>(LoadCapacity);
}

// Finds the folder the path names and remembers it, with the name there.
IoResult FindFolderOfMissingFile(UserFile::State& state) {
  RememberedFile& file = state.Remembered;
  std::wstring folder = WideFromUtf8(FolderAsGiven(state.Path));
  wchar_t resolved[32768];
  DWORD length = GetFullPathNameW(folder.c_str(), 32768, resolved, nullptr);
  if (length == 0 || length >= 32768)
    return WindowsFailure(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE,
                          FileOperation::Open, place::RepairFolder,
                          "could not find the folder that holds " + state.Path);
  DWORD attributes = GetFileAttributesW(resolved);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return WindowsFailure(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY,
                          FileOperation::Open, place::RepairFolder,
                          "could not find the folder that holds " + state.Path);
  file.Folder.assign(resolved, length);
  file.Name = WideFromUtf8(PathBaseName(state.Path));
  return {};
}

RepairResult CreateMissing(UserFile::State& state, const UserTable& table) {
  StopControl& stop = state.Stop;
  if (IoResult r = FindFolderOfMissingFile(state); r.Failed())
    return {RepairOutcome::Failed, std::move(r)};
  const RememberedFile& remembered = state.Remembered;
  FileInfo there;
  if (QueryByName(remembered.WholePath(), there)) {
    // A link to nothing, say: the load found no file, yet the name holds
    // something that the import does not replace.
    if (!there.Regular()) return {RepairOutcome::NotRepairable, {}};
    return {RepairOutcome::ChangedOnDisk, {}};
  }

  HiddenFile fresh;
  if (DWORD code = fresh.Create(remembered.Folder, L".", remembered.Name, L".new-"); code != 0)
    return {RepairOutcome::Failed,
            WindowsFailure(code, FileOperation::Open, place::WriteCreate,
                           "could not create a new file in " + FolderAsGiven(state.Path))};
  fresh.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return Repaired(std::move(r));
  };
  if (StepResult r = WriteRecords(state, table, fresh.File.Get()); r.Outcome != Step::Done)
    return discard(std::move(r));
  if (!FlushFileBuffers(fresh.File.Get()))
    return discard(StepFailed(WindowsFailure(GetLastError(), FileOperation::Sync, place::WriteSync,
                                             "could not flush the new " + state.Path)));
  if (!fresh.File.Close())
    return discard(
        StepFailed(WindowsFailure(GetLastError(), FileOperation::Close, place::WriteClose,
                                  "could not close the new " + state.Path)));
  if (stop.StopRequested()) return discard({Step::Interrupted, {}});

  // A move without MOVEFILE_REPLACE_EXISTING puts the file under the name
  // only if the name holds nothing: nothing that appeared meanwhile is
  // replaced.
  stop.BeginCommit();
  BOOL moved =
      MoveFileExW(fresh.Path.c_str(), remembered.WholePath().c_str(), MOVEFILE_WRITE_THROUGH);
  DWORD code = moved ? ERROR_SUCCESS : GetLastError();
  stop.EndCommit();
  if (moved) {
    fresh.Keep();
    return {};
  }
  fresh.Remove();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
    return {RepairOutcome::ChangedOnDisk, {}};
  return {RepairOutcome::Failed,
          WindowsFailure(code, FileOperation::Rename, place::RepairPlace,
                         "could not put the new " + state.Path + " in place")};
}

RepairResult ReplaceDamaged(UserFile::State& state, const UserTable& table) {
  StopControl& stop = state.Stop;
  FileHandle old(OpenByName(WideFromUtf8(state.Path), Access::ReadWrite));
  if (!old.Open()) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return {RepairOutcome::ChangedOnDisk, {}};
    // Opened elsewhere without sharing: held by another program.
    if (HeldElsewhere(code)) return {RepairOutcome::Locked, {}};
    return {RepairOutcome::Failed, WindowsFailure(code, FileOperation::Open, place::WriteOpen,
                                                  "could not open " + state.Path + " for writing")};
  }
  FileInfo now;
  if (!QueryFile(old.Get(), now) || !now.Regular()) return {RepairOutcome::NotRepairable, {}};
  if (IoResult r = ResolveFolder(state, old.Get(), now); r.Failed())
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
  if (!QueryFile(old.Get(), now) || !NameLeadsTo(state, now) || !StillDamaged(now))
    return {RepairOutcome::ChangedOnDisk, {}};

  if (state.KeepBackup) {
    if (StepResult b = KeepBackupCopy(state, old.Get()); b.Outcome != Step::Done)
      return Repaired(std::move(b));
  }
  FileInfo written;
  StepResult r{Step::Refused, {}};
  // Other hard links must go on seeing the one file.
  if (now.Links <= 1) r = ReplaceWhole(state, table, &old, written);
  if (r.Outcome == Step::Refused) r = RewriteInPlace(state, table, old.Get(), written);
  RepairResult result = Repaired(std::move(r));
  if (result.Outcome == RepairOutcome::Written) result.OldSize = now.Size;
  return result;
}

}  // namespace

RepairResult RepairUserFile(UserFile& file, const UserTable& table, FileDamage damage) {
  UserFile::State& state = file.Internals();
  if (state.Stop.StopRequested()) return {RepairOutcome::Interrupted, {}};
  RepairResult result =
      damage == FileDamage::Missing ? CreateMissing(state, table) : ReplaceDamaged(state, table);
  if (result.Outcome == RepairOutcome::Failed && state.Stop.StopRequested())
    return {RepairOutcome::Interrupted, {}};
  return result;
}

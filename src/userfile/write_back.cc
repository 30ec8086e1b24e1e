// WriteUserTable: the check before writing, the backup copy when one is
// kept, and the choice of strategy. Only a write-back that succeeds updates
// the remembered file; one that fails leaves the table in a rescue copy.
#include <memory>

#include "userfile/path_words.h"
#include "userfile/write_back_steps.h"

StepResult WriteByEitherStrategy(UserFile::State& state, const UserTable& table,
                                 const ByteBuffer& bytes, const CheckedFile& old,
                                 FileStatus& written) {
  StepResult r{Step::Refused, {}};
  // Other hard links must go on seeing the one file.
  if (old.File == NoFile || old.Status.Links <= 1)
    r = ReplaceByRename(state, table, bytes, old, written);
  if (r.Outcome != Step::Refused) return r;
  if (old.File == NoFile)
    return StepFailed(
        Failure(error_number::AccessDenied, place::WriteCreate,
                FolderInWords(state.Path) + " does not allow creating " + state.Path + "."));
  return RewriteInPlace(state, table, bytes, old, written);
}

StepResult StillAsChecked(UserFile::State& state, const CheckedFile& old) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  const StepResult changed{Step::Changed, {}};
  FileStatus there;
  int code = calls.StatusInFolder(remembered.Folder, remembered.Name, there);
  if (old.File == NoFile)
    return code != 0 || there.Kind != FileKind::Regular ? StepResult{} : changed;
  FileStatus now;
  if (code != 0 || !there.SameFile(old.Status) || calls.Status(old.File, now) != 0 ||
      !now.SameState(old.Status))
    return changed;
  // A change within one tick of a coarse clock (whole seconds on some file
  // systems and file servers) leaves size and times as they were.
  if (old.Bytes == nullptr) return {};
  bool same = false;
  StepResult compared = CompareWithBytes(state, old.File, *old.Bytes, same);
  if (compared.Outcome != Step::Done) return compared;  // stopped, or the read failed
  return same ? StepResult{} : changed;
}

namespace {

WriteBackResult WriteOnce(UserFile::State& state, UserTable& table, WriteBackMode mode) {
  FileCalls& calls = *state.Calls;
  const StopControl& stop = state.Stop;
  const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};
  if (stop.StopRequested()) return Stopped;
  FileStatus now;
  OpenedFile old(calls);
  if (std::optional<WriteBackResult> end = CheckBeforeWriting(state, mode, old, now)) return *end;
  if (stop.StopRequested()) return Stopped;
  // The backup holds the file as the session found it: the first
  // write-back's old file, which later ones leave alone.
  if (state.KeepBackup && !state.BackupKept && old.Open()) {
    StepResult b = KeepBackupCopy(state, old.Get(), now);
    if (b.Outcome == Step::Interrupted) return Stopped;
    if (b.Outcome == Step::Failed) return WriteFailed(stop, std::move(b.Failure));
    state.BackupKept = true;
  }

  ByteBuffer bytes = TableBytes(table);
  FileStatus written;
  CheckedFile checked{.File = old.Open() ? old.Get() : NoFile, .Status = now};
  if (mode != WriteBackMode::OverwriteAnyway) checked.Bytes = state.Remembered.Bytes.get();
  StepResult r = WriteByEitherStrategy(state, table, bytes, checked, written);
  if (r.Outcome == Step::Interrupted) return Stopped;
  if (r.Outcome == Step::Changed) return {WriteBackOutcome::ChangedOnDisk, {}};
  if (r.Outcome != Step::Done) return WriteFailed(stop, std::move(r.Failure));

  if (old.Open())
    if (int code = old.Close(); code != 0)
      return WriteFailed(stop, SystemFailure(calls, code, FileOperation::Close, place::WriteClose,
                                             "could not close " + state.Path));
  state.Remembered.Status = written;
  state.Remembered.Bytes = std::make_shared<const ByteBuffer>(std::move(bytes));
  table.Modified = false;
  return {};
}

}  // namespace

WriteBackResult WriteUserTable(UserFile& userFile, UserTable& table, WriteBackMode mode) {
  UserFile::State& state = userFile.Internals();
  WriteBackResult result = WriteOnce(state, table, mode);
  // The program stops on a failure: the table goes to disk somewhere first.
  if (result.Outcome == WriteBackOutcome::Failed)
    result.Failure.Aftermath = KeepRescueCopy(state, table);
  return result;
}

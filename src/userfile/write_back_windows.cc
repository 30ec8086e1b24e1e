// WriteUserTable on Windows: the check before writing, the backup copy when
// one is kept, and the choice of strategy. A file with other hard links must
// go on being the one file, so it is rewritten in place; any other is
// replaced whole, and rewritten in place where another program holds it so
// that it cannot be replaced. Only a write-back that succeeds updates the
// remembered file; one that fails leaves the table in a rescue copy.
#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

WriteBackResult WriteOnce(UserFile::State& state, UserTable& table, WriteBackMode mode) {
  const StopControl& stop = state.Stop;
  const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};
  if (stop.StopRequested()) return Stopped;
  FileInfo now;
  FileHandle old;
  if (std::optional<WriteBackResult> end = CheckBeforeWriting(state, mode, old, now)) return *end;
  if (stop.StopRequested()) return Stopped;
  if (state.KeepBackup && old.Open()) {
    StepResult b = KeepBackupCopy(state, old.Get());
    if (b.Outcome == Step::Interrupted) return Stopped;
    if (b.Outcome == Step::Failed) return WriteFailed(stop, std::move(b.Failure));
  }

  // Other hard links must go on seeing the one file.
  FileInfo written;
  StepResult r{Step::Refused, {}};
  if (!old.Open() || now.Links <= 1)
    r = ReplaceWhole(state, table, old.Open() ? &old : nullptr, written);
  if (r.Outcome == Step::Refused) {
    if (!old.Open())
      return WriteFailed(stop, Failure(error_number::AccessDenied, place::WriteCreate,
                                       FolderInWords(state.Path) + " does not allow creating " +
                                           state.Path + "."));
    r = RewriteInPlace(state, table, old.Get(), written);
  }
  if (r.Outcome == Step::Interrupted) return Stopped;
  if (r.Outcome == Step::Failed) return WriteFailed(stop, std::move(r.Failure));

  if (old.Open() && !old.Close())
    return WriteFailed(stop, WindowsFailure(GetLastError(), FileOperation::Close, place::WriteClose,
                                            "could not close " + state.Path));
  Remember(state.Remembered, written, state.Written,
           static_cast<size_t>(CountUnmarked(table)) * RecordSize);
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

// The write-back for a file that a rename may not replace (other hard links,
// an identity that a new file cannot take, a folder that refuses new files
// or the rename, another program's hold on it): the old file is rewritten
// through its open file, after its old bytes are in a flushed journal
// (journal.h). A failure part-way puts those bytes back; where even that
// fails, the journal stays, and the next start puts them back.
#include <utility>

#include "userfile/journal.h"
#include "userfile/write_back_steps.h"

StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                          const CheckedFile& checked, FileStatus& written) {
  FileCalls& calls = *state.Calls;
  const FileId file = checked.File;
  const FileStatus& status = checked.Status;
  StopControl& stop = state.Stop;
  Journal journal(calls);
  ByteBuffer old;
  if (StepResult r = WriteJournal(state, file, status, journal, old); r.Outcome != Step::Done)
    return r;
  auto discard = [&](StepResult r) {
    calls.ForgetHiddenFile();
    journal.Remove();
    return r;
  };
  if (stop.StopRequested()) return discard({Step::Interrupted, {}});
  if (StepResult r = StillAsChecked(state, checked); r.Outcome != Step::Done)
    return discard(std::move(r));

  // From the first overwrite on, the journal is the way back: a crash
  // leaves it for the next start.
  stop.BeginCommit();
  calls.ForgetHiddenFile();
  auto restore = [&](IoResult failure) {
    if (PlayBack(state, file, old, journal) == 0)
      failure.Detail += " " + state.Path + " was put back as it was.";
    else
      failure.Detail += " The old records are kept in " + journal.InWords() +
                        ", and the next start of the editor puts them back.";
    stop.EndCommit();
    return StepFailed(std::move(failure));
  };
  const long long newSize = static_cast<long long>(bytes.size());
  if (StepResult r = WriteRecords(state, table, bytes, file); r.Outcome != Step::Done)
    return restore(std::move(r.Failure));
  if (int failed = calls.SetSize(file, newSize); failed != 0)
    return restore(SystemFailure(calls, failed, FileOperation::Write, place::WriteTruncate,
                                 "could not cut " + state.Path + " to its new length"));
  if (int failed = calls.Flush(file); failed != 0)
    return restore(SystemFailure(calls, failed, FileOperation::Sync, place::WriteSync,
                                 "could not flush " + state.Path));
  if (calls.Status(file, written) != 0) written.Size = newSize;
  journal.Remove();
  stop.EndCommit();
  return {};
}

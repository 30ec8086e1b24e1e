// The usual write-back: the records go to a new hidden file in the same
// folder, which is given the old file's identity, flushed, and renamed over
// the old one in one step, so that the name always holds the old file or the
// new one; then the folder is flushed where the system can. Until the rename
// the old file is untouched.
#include "userfile/path_words.h"
#include "userfile/write_back_steps.h"

namespace {

// Renames the new file over the name, then flushes the folder: the commit.
// replacing: a regular file stands under the name, which a folder (or
// another program's hold on it) may refuse to let us replace (Refused).
StepResult RenameIntoPlace(UserFile::State& state, HiddenFile& fresh, bool replacing) {
  FileCalls& calls = *state.Calls;
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  // From here on the write-back finishes: no call gives up on a stop.
  stop.BeginCommit();
  if (int code = calls.RenameOver(remembered.Folder, fresh.Name, remembered.Name); code != 0) {
    stop.EndCommit();
    fresh.Remove();
    // A sticky folder lets us create a file but not replace another's.
    if (calls.Refused(code) && replacing) return {Step::Refused, {}};
    return StepFailed(SystemFailure(calls, code, FileOperation::Rename, place::WriteRename,
                                    "could not put the new " + state.Path + " in place"));
  }
  fresh.Keep();
  int code = calls.FlushFolder(remembered.Folder);
  stop.EndCommit();
  if (code != 0)
    return StepFailed(SystemFailure(calls, code, FileOperation::Sync, place::WriteSyncFolder,
                                    "could not flush the folder " + FolderAsGiven(state.Path)));
  return {};
}

}  // namespace

StepResult ReplaceByRename(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                           const CheckedFile& old, FileStatus& written) {
  FileCalls& calls = *state.Calls;
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  HiddenFile fresh(calls);
  if (int code = fresh.Create(remembered.Folder, ".", remembered.Name, ".new-"); code != 0) {
    if (calls.Interrupted(code)) return {Step::Interrupted, {}};
    if (calls.Refused(code)) return {Step::Refused, {}};
    if (calls.Missing(code))
      return StepFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                                "the folder " + FolderAsGiven(state.Path) + " no longer exists."));
    return StepFailed(SystemFailure(calls, code, FileOperation::Open, place::WriteCreate,
                                    "could not create a new file in " + FolderAsGiven(state.Path)));
  }
  fresh.RemoveOnCrash();
  const FileId file = fresh.File.Get();

  if (StepResult r = WriteRecords(state, table, bytes, file); r.Outcome != Step::Done) return r;
  if (old.File != NoFile) {
    if (!calls.TakeIdentity(remembered.Folder, remembered.Name, old.File, old.Status, fresh.Name,
                            file))
      return {Step::Refused, {}};
  } else if (int code = calls.TakeRememberedIdentity(file, remembered.Status); code != 0) {
    // Nothing regular stands under the name now: the new file takes the
    // loaded one's owner (where allowed) and mode.
    return StepFailed(SystemFailure(calls, code, FileOperation::Write, place::WritePermissions,
                                    "could not set the permissions of the new " + state.Path));
  }
  if (int code = calls.Flush(file); code != 0)
    return StepFailedOrStopped(calls, code, FileOperation::Sync, place::WriteSync,
                               "could not flush the new " + state.Path);
  if (stop.StopRequested()) return {Step::Interrupted, {}};
  if (int code = calls.Status(file, written); code != 0)
    return StepFailed(SystemFailure(calls, code, FileOperation::Query, place::WriteClose,
                                    "could not query the new " + state.Path));
  if (int code = fresh.File.Close(); code != 0)
    return StepFailed(SystemFailure(calls, code, FileOperation::Close, place::WriteClose,
                                    "could not close the new " + state.Path));

  if (StepResult r = StillAsChecked(state, old); r.Outcome != Step::Done) return r;
  if (StepResult r = RenameIntoPlace(state, fresh, old.File != NoFile); r.Outcome != Step::Done)
    return r;
  // Some systems give the file under the name an identity of its own.
  FileStatus there;
  if (calls.StatusInFolder(remembered.Folder, remembered.Name, there) == 0) written = there;
  return {};
}

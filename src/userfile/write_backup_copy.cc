// The backup that a write-back keeps when the program asks for one: the old
// file's bytes, as the name holds them now, in a hidden file that takes no
// wider access than the file has now, is flushed and is renamed over the
// backup's name beside the file.
#include "userfile/write_back_steps.h"

StepResult KeepBackupCopy(UserFile::State& state, FileId old, const FileStatus& now) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  const std::string name = BackupName(remembered);
  const std::string inWords = BackupPathInWords(state);
  auto failed = [&](int code, FileOperation operation, const std::string& what) {
    return StepFailedOrStopped(calls, code, operation, place::WriteBackup, what);
  };
  if (calls.SameName(name, remembered.Name))
    return StepFailed(Failure(error_number::AccessDenied, place::WriteBackup,
                              "the backup of " + state.Path + " would replace the file itself."));
  HiddenFile copy(calls);
  if (int code = copy.Create(remembered.Folder, ".", remembered.Name, ".bak-"); code != 0)
    return failed(code, FileOperation::Open, "could not create the backup " + inWords);
  copy.RemoveOnCrash();
  const FileId file = copy.File.Get();
  if (int code = CopyFileBytes(calls, old, file); code != 0)
    return failed(code, FileOperation::Write, "could not copy " + state.Path + " to " + inWords);
  if (int code = calls.TakeNoWiderAccess(old, now, remembered.Folder, copy.Name, file); code != 0)
    return failed(code, FileOperation::Write, "could not set the permissions of " + inWords);
  if (int code = calls.Flush(file); code != 0)
    return failed(code, FileOperation::Sync, "could not flush " + inWords);
  if (int code = copy.File.Close(); code != 0)
    return failed(code, FileOperation::Close, "could not close " + inWords);
  // The rename replaces whatever the backup's name holds, a link included,
  // and never writes through it.
  if (int code = calls.RenameOver(remembered.Folder, copy.Name, name); code != 0)
    return failed(code, FileOperation::Rename, "could not put the backup " + inWords + " in place");
  copy.Keep();
  return {};
}

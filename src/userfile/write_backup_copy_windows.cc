// The backup that a write-back keeps on Windows when the program asks for
// one: the old file's bytes, read through the locked handle, in a hidden
// file beside it that is flushed and moved over the backup's name. The
// backup takes the folder's inherited access list, as any new file there.
#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

StepResult KeepBackupCopy(UserFile::State& state, HANDLE old) {
  const RememberedFile& remembered = state.Remembered;
  const std::wstring name = BackupName(remembered);
  const std::string inWords = BackupPathInWords(state);
  auto failed = [&](DWORD code, FileOperation operation, const std::string& what) {
    return StepFailed(WindowsFailure(code, operation, place::WriteBackup, what));
  };
  if (CompareStringOrdinal(name.c_str(), -1, remembered.Name.c_str(), -1, TRUE) == CSTR_EQUAL)
    return StepFailed(Failure(error_number::AccessDenied, place::WriteBackup,
                              "the backup of " + state.Path + " would replace the file itself."));
  HiddenFile copy;
  if (DWORD code = copy.Create(remembered.Folder, L".", remembered.Name, L".bak-"); code != 0)
    return failed(code, FileOperation::Open, "could not create the backup " + inWords);
  copy.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    copy.Remove();
    return r;
  };
  if (DWORD code = CopyFileBytes(state, old, copy.File.Get()); code != 0)
    return discard(
        failed(code, FileOperation::Write, "could not copy " + state.Path + " to " + inWords));
  if (!FlushFileBuffers(copy.File.Get()))
    return discard(failed(GetLastError(), FileOperation::Sync, "could not flush " + inWords));
  if (!copy.File.Close())
    return discard(failed(GetLastError(), FileOperation::Close, "could not close " + inWords));
  // The move replaces whatever the backup's name holds, a link included,
  // and never writes through it.
  if (!MoveFileExW(copy.Path.c_str(), InFolder(remembered.Folder, name).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return discard(failed(GetLastError(), FileOperation::Rename,
                          "could not put the backup " + inWords + " in place"));
  copy.Keep();
  return {};
}

// The backup that a write-back keeps on Windows when the program asks for
// one: the old file's bytes, read through the locked handle, in a hidden
// file beside it that is flushed, given the file's own access list (never
// the wider one a folder may hand down) and moved over the backup's name.
#include <aclapi.h>

#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

// Gives the backup the file's access list as it is now, kept from any the
// folder hands down: 0, or the Windows error code. A file system that keeps
// no access lists has none to give.
DWORD GiveNoWiderAccess(HANDLE old, const std::wstring& backup) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD code = GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               &list, nullptr, &descriptor);
  if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) return 0;
  if (code != ERROR_SUCCESS) return code;
  std::wstring path = backup;
  if (list != nullptr)
    code = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, list, nullptr);
  LocalFree(descriptor);
  return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ? 0 : code;
}

}  // namespace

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
  if (DWORD code = GiveNoWiderAccess(old, copy.Path); code != 0)
    return discard(
        failed(code, FileOperation::Write, "could not set the permissions of " + inWords));
  // The move replaces whatever the backup's name holds, a link included,
  // and never writes through it.
  if (!MoveFileExW(copy.Path.c_str(), InFolder(remembered.Folder, name).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return discard(failed(GetLastError(), FileOperation::Rename,
                          "could not put the backup " + inWords + " in place"));
  copy.Keep();
  return {};
}

// The remembered file on Windows: the load resolves the folder as the
// system names it and the name there, and every write-back updates its
// identity and bytes; and the backup's name beside it.
#include "userfile/remembered_file_windows.h"

#include <windows.h>

#include <cstring>

#include "userfile/backup_file.h"
#include "userfile/check_places.h"
#include "userfile/host_failure_windows.h"
#include "userfile/path_text_windows.h"
#include "userfile/user_file_state.h"

// Asks the system for the final path of the open handle, splits it into folder and name, and
// leaves identity and bytes to Remember. The folder is kept as text, not as an open handle, so
// later checks look the whole path up again and compare the file found.
IoResult ResolveFolder(UserFile::State& state, HANDLE opened, const FileInfo& info) {
  RememberedFile& file = state.Remembered;
  const std::string what = "could not find the folder that holds " + state.Path;
  wchar_t resolved[32768];
  DWORD length =
      GetFinalPathNameByHandleW(opened, resolved, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // Zero means the call failed and GetLastError tells why; a length of 32768 or more means the
  // buffer was too small, which needs an error code supplied here.
  if (length == 0 || length >= 32768)
    return WindowsFailure(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE,
                          FileOperation::Open, place::LoadFolder, what);
  std::wstring whole(resolved, length);
  size_t slash = whole.find_last_of(L"\\/");
  if (slash == std::wstring::npos)
    return WindowsFailure(ERROR_BAD_PATHNAME, FileOperation::Open, place::LoadFolder, what);
  file.Name = whole.substr(slash + 1);
  file.Folder = whole.substr(0, slash);
  // A drive's root keeps its separator.
  if (!file.Folder.empty() && file.Folder.back() == L':') file.Folder += L'\\';
  FileInfo there;
  if (!QueryByName(file.WholePath(), there) || !there.SameFile(info))
    return Failure(error_number::AccessDenied, place::LoadFolder,
                   state.Path + " was replaced while it was being opened.");
  return {};
}

void Remember(RememberedFile& file, const FileInfo& info, const uint8_t* bytes, size_t count) {
  file.Info = info;
  // Skipped when the caller read straight into Bytes, as memcpy must not be given overlapping
  // buffers; count must fit LoadCapacity.
  if (bytes != file.Bytes) std::memcpy(file.Bytes, bytes, count);
  file.ByteCount = count;
}

// Looks the name up afresh on each call; a failed lookup counts as not leading to the file.
bool NameLeadsTo(const UserFile::State& state, const FileInfo& file) {
  FileInfo there;
  return QueryByName(state.Remembered.WholePath(), there) && there.SameFile(file);
}

std::wstring BackupName(const RememberedFile& file) {
  // The suffixing works on UTF-8 text, hence the conversion there and back.
  return WideFromUtf8(BackupPathFor(Utf8FromWide(file.Name)));
}

std::string BackupPathInWords(const UserFile::State& state) {
  const RememberedFile& file = state.Remembered;
  // Names on Windows match whatever their case.
  if (file.Name.empty() ||
      CompareStringOrdinal(file.Name.c_str(), -1, WideFromUtf8(PathBaseName(state.Path)).c_str(),
                           -1, TRUE) == CSTR_EQUAL)
    return BackupPathFor(state.Path);
  // Reached when the resolved name differs from the typed one by more than case, as through a
  // link: the backup is then named in the resolved folder.
  return PathInWords(InFolder(file.Folder, BackupName(file)));
}

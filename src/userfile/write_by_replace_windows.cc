// The usual write-back on Windows: the records go to a new hidden file in
// the same folder, which is flushed, given the old file's access list and
// attributes, and renamed over the old one in one step (RenameOver): the
// name always holds the old file or the new one. (ReplaceFileW would keep
// more, but it moves the old file away before it moves the new one in, and
// a process killed between the two leaves nothing under the name.) An old file with
// what a new one cannot be given, another owner or data streams of its
// own, is rewritten in place instead. Until the rename the old file is
// untouched.
#include <aclapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

// Codes of a rename that another program's hold on the old file, or the
// folder's access list, refused: nothing has changed.
bool ReplaceRefused(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED;
}

// True if the file has a data stream besides its unnamed one. A file system
// without streams has none.
bool HasOtherStreams(const std::wstring& path) {
  WIN32_FIND_STREAM_DATA stream;
  HANDLE find = FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &stream, 0);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    return code != ERROR_HANDLE_EOF && code != ERROR_INVALID_FUNCTION &&
           code != ERROR_CALL_NOT_IMPLEMENTED && code != ERROR_NOT_SUPPORTED;
  }
  bool others = false;
  do {
    others = std::wstring(stream.cStreamName) != L"::$DATA";
  } while (!others && FindNextStreamW(find, &stream));
  FindClose(find);
  return others;
}

// Frees what the security calls allocate.
struct LocalMemory {
  PSECURITY_DESCRIPTOR Descriptor = nullptr;
  ~LocalMemory() {
    if (Descriptor != nullptr) LocalFree(Descriptor);
  }
};

// Gives the new file the old one's access list (the entries set on the file
// itself; those it inherits come from the folder, as they did for the old
// one) and its attributes. False, with nothing to undo but the new file,
// when the old file has another owner than the new one, data streams of its
// own, or an access list that cannot be read or given.
bool TakeOverIdentity(HANDLE old, const std::wstring& oldPath, const std::wstring& freshPath) {
  if (HasOtherStreams(oldPath)) return false;
  LocalMemory oldSecurity, freshSecurity;
  PSID oldOwner = nullptr, freshOwner = nullptr;
  PACL access = nullptr;
  if (GetSecurityInfo(old, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &oldOwner, nullptr, &access, nullptr,
                      &oldSecurity.Descriptor) != ERROR_SUCCESS)
    return false;
  if (GetNamedSecurityInfoW(freshPath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                            &freshOwner, nullptr, nullptr, nullptr,
                            &freshSecurity.Descriptor) != ERROR_SUCCESS)
    return false;
  if (oldOwner == nullptr || freshOwner == nullptr || !EqualSid(oldOwner, freshOwner)) return false;
  if (access != nullptr) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(oldSecurity.Descriptor, &control, &revision)) return false;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    what |= (control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION;
    if (SetNamedSecurityInfoW(const_cast<wchar_t*>(freshPath.c_str()), SE_FILE_OBJECT, what,
                              nullptr, nullptr, access, nullptr) != ERROR_SUCCESS)
      return false;
  }
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof basic)) return false;
  constexpr DWORD Kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD attributes = basic.FileAttributes & Kept;
  return SetFileAttributesW(freshPath.c_str(),
                            attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) != 0;
}

// FILE_RENAME_INFO as Windows 10 has it, with flags in place of the one
// boolean; the build's headers name it only for that version.
struct RenameInfoEx {
  DWORD Flags;
  HANDLE RootDirectory;
  DWORD FileNameLength;
  WCHAR FileName[1];
};
constexpr auto FileRenameInfoExClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD RenameReplaceIfExists = 0x1;
constexpr DWORD RenamePosixSemantics = 0x2;

// Renames the new file over the name in one step. Windows 10 and later on
// NTFS do it even while programs (this one too) hold the old file open with
// delete sharing: the old file stays theirs until they close it. Elsewhere a
// replacing rename, which Windows refuses while the old file is open. 0, or
// the Windows error code.
DWORD RenameOver(const std::wstring& from, const std::wstring& to) {
  HANDLE fresh = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (fresh != INVALID_HANDLE_VALUE) {
    size_t nameBytes = to.size() * sizeof(wchar_t);
    size_t size = offsetof(RenameInfoEx, FileName) + nameBytes + sizeof(wchar_t);
    std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->Flags = RenameReplaceIfExists | RenamePosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
    bool renamed = SetFileInformationByHandle(fresh, FileRenameInfoExClass, info,
                                              static_cast<DWORD>(size)) != 0;
    DWORD code = renamed ? 0 : GetLastError();
    CloseHandle(fresh);
    // Only a system or file system without this kind of rename goes on to
    // the older one.
    if (renamed || (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
                    code != ERROR_INVALID_FUNCTION && code != ERROR_CALL_NOT_IMPLEMENTED))
      return code;
  }
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return GetLastError();
}

// Puts the new file under the name: the commit. old: the old file, or null
// when the name holds none.
StepResult PutIntoPlace(UserFile::State& state, HiddenFile& fresh, const FileHandle* old) {
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const std::wstring target = remembered.WholePath();
  if (old != nullptr && !TakeOverIdentity(old->Get(), target, fresh.Path)) {
    fresh.Remove();
    return {Step::Refused, {}};
  }
  stop.BeginCommit();
  DWORD code = RenameOver(fresh.Path, target);
  stop.EndCommit();
  if (code != 0) {
    fresh.Remove();
    if (old != nullptr && ReplaceRefused(code)) return {Step::Refused, {}};
    return StepFailed(WindowsFailure(code, FileOperation::Rename, place::WriteRename,
                                     "could not put the new " + state.Path + " in place"));
  }
  fresh.Keep();
  return {};
}

}  // namespace

StepResult ReplaceWhole(UserFile::State& state, const UserTable& table, const FileHandle* old,
                        FileInfo& written) {
  const RememberedFile& remembered = state.Remembered;
  HiddenFile fresh;
  if (DWORD code = fresh.Create(remembered.Folder, L".", remembered.Name, L".new-"); code != 0) {
    if (code == ERROR_ACCESS_DENIED) return {Step::Refused, {}};
    if (code == ERROR_PATH_NOT_FOUND)
      return StepFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                                "the folder " + FolderAsGiven(state.Path) + " no longer exists."));
    return StepFailed(
        WindowsFailure(code, FileOperation::Open, place::WriteCreate,
                       "could not create a new file in " + FolderAsGiven(state.Path)));
  }
  fresh.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return r;
  };
  if (StepResult r = WriteRecords(state, table, fresh.File.Get()); r.Outcome != Step::Done)
    return discard(std::move(r));
  if (!FlushFileBuffers(fresh.File.Get()))
    return discard(StepFailed(WindowsFailure(GetLastError(), FileOperation::Sync, place::WriteSync,
                                             "could not flush the new " + state.Path)));
  if (state.Stop.StopRequested()) return discard({Step::Interrupted, {}});
  if (!QueryFile(fresh.File.Get(), written))
    return discard(
        StepFailed(WindowsFailure(GetLastError(), FileOperation::Query, place::WriteClose,
                                  "could not query the new " + state.Path)));
  if (!fresh.File.Close())
    return discard(
        StepFailed(WindowsFailure(GetLastError(), FileOperation::Close, place::WriteClose,
                                  "could not close the new " + state.Path)));
  if (StepResult r = PutIntoPlace(state, fresh, old); r.Outcome != Step::Done) return r;
  // The file under the name may have an identity of its own now.
  FileInfo there;
  if (QueryByName(remembered.WholePath(), there)) written = there;
  return {};
}

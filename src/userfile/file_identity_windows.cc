// A file's identity on Windows, for a new file that takes its place: its
// access list, owner and attributes; and the no wider access that a copy of
// it gets.
#include "userfile/file_identity_windows.h"

#include <aclapi.h>

namespace {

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

}  // namespace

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

// Gives the copy the file's access list as it is now, kept from any the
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

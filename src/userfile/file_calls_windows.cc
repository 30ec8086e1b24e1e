// The file calls on Windows: handles opened by name, never through a
// reparse point (a link or a junction is opened itself), sharing read, write
// and delete with other programs; folders kept as their full \\?\ path;
// LockFileEx locks, which are mandatory, so they are held only while a load
// or a write-back runs; and GetLastError as the code. Nothing here is
// interrupted by a signal.
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "signals/crash_cleanup.h"
#include "text/wide_text_windows.h"
#include "userfile/file_calls.h"
#include "userfile/file_identity_windows.h"
#include "userfile/path_text_windows.h"
#include "userfile/path_words.h"
#include "userfile/system_message_windows.h"

namespace {

HANDLE Handle(FileId file) {
  return reinterpret_cast<HANDLE>(file);
}

FileId Id(HANDLE handle) {
  return reinterpret_cast<FileId>(handle);
}

// 100 ns steps since 1601 as nanoseconds since 1970.
long long Nanoseconds(uint64_t fileTime) {
  constexpr uint64_t From1601To1970 = 116444736000000000ull;
  return static_cast<long long>(fileTime - From1601To1970) * 100;
}

uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

enum class Access { ReadWrite, ReadOnly, Identity };

HANDLE OpenByName(const std::wstring& path, Access access) {
  DWORD wanted = access == Access::ReadWrite  ? GENERIC_READ | GENERIC_WRITE
                 : access == Access::ReadOnly ? GENERIC_READ
                                              : FILE_READ_ATTRIBUTES;
  DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
  if (access == Access::Identity) flags |= FILE_FLAG_BACKUP_SEMANTICS;
  return CreateFileW(path.c_str(), wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

// What GetFileInformationByHandle tells, as a status. A device (NUL, a
// port) opens as a file does, and is no regular file.
int QueryFile(HANDLE handle, FileStatus& status) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status = {};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION got;
  if (!GetFileInformationByHandle(handle, &got)) return static_cast<int>(GetLastError());
  status.Device = got.dwVolumeSerialNumber;
  status.Index = (static_cast<uint64_t>(got.nFileIndexHigh) << 32) | got.nFileIndexLow;
  status.Size =
      static_cast<long long>((static_cast<uint64_t>(got.nFileSizeHigh) << 32) | got.nFileSizeLow);
  status.ModTime = Nanoseconds(Ticks(got.ftLastWriteTime));
  status.ChangeTime = status.ModTime;
  status.Links = got.nNumberOfLinks;
  // A file deleted while it is open keeps its name until the last close:
  // it counts as one without links, as POSIX shows a file unlinked.
  FILE_STANDARD_INFO standard;
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending)
    status.Links = 0;
  if ((got.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    status.Kind = FileKind::Other;
  else if ((got.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    status.Kind = FileKind::Folder;
  else
    status.Kind = FileKind::Regular;
  return 0;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

OVERLAPPED At(long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// The most one ReadFile or WriteFile moves.
constexpr size_t Chunk = 1u << 30;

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

// Renames over the name in one step. Windows 10 and later on NTFS do it
// even while programs (this one too) hold the old file open with delete
// sharing: the old file stays theirs until they close it. Elsewhere a
// replacing move, which Windows refuses while the old file is open.
// (ReplaceFileW would keep more, but it moves the old file away before it
// moves the new one in, and a process killed between the two leaves
// nothing under the name.)
DWORD RenameOverPath(const std::wstring& from, const std::wstring& to) {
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

// The console's own names open the console, whatever folder they are in,
// and are no user file: CON, CONIN$ and CONOUT$, with any extension.
bool IsConsoleName(const std::string& path) {
  std::string name = PathBaseName(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name == "CON" || name == "CONIN$" || name == "CONOUT$";
}

// A path too long for the plain form (MAX_PATH, with room for a hidden
// file's name beside it) in the \\?\ form that lifts the limit: made whole
// first, since that form takes no relative parts.
std::wstring LongForm(const std::wstring& path) {
  constexpr size_t Room = MAX_PATH - 40;
  if (path.size() < Room || path.rfind(L"\\\\?\\", 0) == 0) return path;
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::vector<wchar_t> whole(length + 1);
  length = GetFullPathNameW(path.c_str(), length + 1, whole.data(), nullptr);
  if (length == 0 || length > whole.size()) return path;
  std::wstring full(whole.data(), length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A security descriptor that lets the user alone use a file: a protected
// access list of one entry, for the user the program runs as.
class UserOnlySecurity {
 public:
  UserOnlySecurity() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<uint8_t> user(size);
    wchar_t* sid = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
      ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                           &descriptor_, nullptr);
      LocalFree(sid);
    }
    CloseHandle(token);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~UserOnlySecurity() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  UserOnlySecurity(const UserOnlySecurity&) = delete;
  UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;
  // Null where the system could not say who the user is.
  SECURITY_ATTRIBUTES* Get() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

int Code(BOOL ok) {
  return ok ? 0 : static_cast<int>(GetLastError());
}

class WindowsFileCalls final : public FileCalls {
 public:
  int OpenAsNamed(const std::string& path, OpenFor access, FileId& file) override {
    file = NoFile;
    if (IsConsoleName(path)) return NotARegularFile;
    const std::wstring wide = LongForm(WideFromUtf8(path));
    HANDLE handle =
        OpenByName(wide, access == OpenFor::Reading ? Access::ReadOnly : Access::ReadWrite);
    file = Id(handle);
    if (handle != INVALID_HANDLE_VALUE) return 0;
    DWORD code = GetLastError();
    // A folder cannot be opened as a file: Windows says only "access denied".
    if (code == ERROR_ACCESS_DENIED && IsFolder(wide)) return NotARegularFile;
    return static_cast<int>(code);
  }

  // As the system resolves the open file's path (links and junctions
  // followed); where it cannot say (Wine, for a path longer than MAX_PATH),
  // the path as given made whole. The rules check that the name found leads
  // to the file opened either way.
  int ResolveFolder(const std::string& path, FileId opened, FolderRef& folder,
                    std::string& name) override {
    folder = {};
    std::vector<wchar_t> resolved(32768);
    DWORD length = GetFinalPathNameByHandleW(Handle(opened), resolved.data(), 32768,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::wstring whole;
    if (length > 0 && length < 32768) {
      whole.assign(resolved.data(), length);
    } else {
      DWORD code = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
      length =
          GetFullPathNameW(LongForm(WideFromUtf8(path)).c_str(), 32768, resolved.data(), nullptr);
      if (length == 0 || length >= 32768) return static_cast<int>(code);
      whole = LongForm(std::wstring(resolved.data(), length));
    }
    size_t slash = whole.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ERROR_BAD_PATHNAME;
    std::wstring folderPath = whole.substr(0, slash);
    // A drive's root keeps its separator.
    if (!folderPath.empty() && folderPath.back() == L':') folderPath += L'\\';
    name = Utf8FromWide(whole.substr(slash + 1));
    folder.Path = Utf8FromWide(folderPath);
    return 0;
  }

  int OpenFolderOf(const std::string& path, FolderRef& folder) override {
    folder = {};
    std::wstring given = WideFromUtf8(FolderAsGiven(path));
    std::vector<wchar_t> resolved(32768);
    DWORD length = GetFullPathNameW(given.c_str(), 32768, resolved.data(), nullptr);
    if (length == 0) return static_cast<int>(GetLastError());
    if (length >= 32768) return ERROR_FILENAME_EXCED_RANGE;
    std::wstring whole = LongForm(std::wstring(resolved.data(), length));
    DWORD attributes = GetFileAttributesW(whole.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
    folder.Path = Utf8FromWide(whole);
    return 0;
  }

  bool FolderIsGone(const std::string& path) override {
    return !IsFolder(LongForm(WideFromUtf8(FolderAsGiven(path))));
  }

  bool FolderStillThere(const FolderRef& folder) override {
    return IsFolder(WideFromUtf8(folder.Path));
  }

  void CloseFolder(FolderRef& folder) override { folder = {}; }

  int Status(FileId file, FileStatus& status) override { return QueryFile(Handle(file), status); }

  int StatusInFolder(const FolderRef& folder, const std::string& name,
                     FileStatus& status) override {
    HANDLE there = OpenByName(Whole(folder, name), Access::Identity);
    if (there == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    int code = QueryFile(there, status);
    CloseHandle(there);
    return code;
  }

  int OpenInFolder(const FolderRef& folder, const std::string& name, OpenFor access,
                   FileId& file) override {
    HANDLE handle = OpenByName(Whole(folder, name),
                               access == OpenFor::Reading ? Access::ReadOnly : Access::ReadWrite);
    file = Id(handle);
    return handle != INVALID_HANDLE_VALUE ? 0 : static_cast<int>(GetLastError());
  }

  int ReadAt(FileId file, uint8_t* into, size_t size, long long offset, size_t& moved) override {
    moved = 0;
    while (moved < size) {
      OVERLAPPED at = At(offset + static_cast<long long>(moved));
      DWORD n = 0;
      DWORD want = static_cast<DWORD>(size - moved < Chunk ? size - moved : Chunk);
      if (!ReadFile(Handle(file), into + moved, want, &n, &at)) {
        DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        return static_cast<int>(code);
      }
      if (n == 0) break;
      moved += n;
    }
    return 0;
  }

  int WriteAt(FileId file, const uint8_t* data, size_t size, long long offset,
              size_t& moved) override {
    moved = 0;
    while (moved < size) {
      OVERLAPPED at = At(offset + static_cast<long long>(moved));
      DWORD n = 0;
      DWORD want = static_cast<DWORD>(size - moved < Chunk ? size - moved : Chunk);
      if (!WriteFile(Handle(file), data + moved, want, &n, &at)) {
        DWORD code = GetLastError();
        return code != ERROR_SUCCESS ? static_cast<int>(code) : ERROR_DISK_FULL;
      }
      // What a write that stores nothing means.
      if (n == 0) return ERROR_DISK_FULL;
      moved += n;
    }
    return 0;
  }

  int SetSize(FileId file, long long size) override {
    LARGE_INTEGER to;
    to.QuadPart = size;
    return Code(SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN) &&
                SetEndOfFile(Handle(file)));
  }

  int Flush(FileId file) override { return Code(FlushFileBuffers(Handle(file))); }
  int Close(FileId file) override { return Code(CloseHandle(Handle(file))); }

  LockResult TryLock(FileId file, LockKind kind) override {
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (kind == LockKind::Exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
    OVERLAPPED from{};
    if (LockFileEx(Handle(file), flags, 0, MAXDWORD, MAXDWORD, &from)) return LockResult::Taken;
    DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_SHARING_VIOLATION && code != ERROR_IO_PENDING)
      return LockResult::Unsupported;
    return LockResult::HeldElsewhere;
  }

  void Unlock(FileId file) override {
    OVERLAPPED from{};
    UnlockFileEx(Handle(file), 0, MAXDWORD, MAXDWORD, &from);
  }

  int CreateExclusive(const FolderRef& folder, const std::string& name, bool onlyTheUser,
                      FileId& file) override {
    SECURITY_ATTRIBUTES* security = onlyTheUser ? userOnly_.Get() : nullptr;
    HANDLE handle = CreateFileW(Whole(folder, name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, security, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    file = Id(handle);
    return handle != INVALID_HANDLE_VALUE ? 0 : static_cast<int>(GetLastError());
  }

  bool TakeIdentity(const FolderRef& folder, const std::string& oldName, FileId old,
                    const FileStatus&, const std::string& newName, FileId) override {
    return TakeOverIdentity(Handle(old), Whole(folder, oldName), Whole(folder, newName));
  }

  int TakeRememberedIdentity(FileId, const FileStatus&) override { return 0; }
  int TakeNewFileAccess(FileId) override { return 0; }

  int TakeNoWiderAccess(FileId original, const FileStatus&, const FolderRef& folder,
                        const std::string& copyName, FileId) override {
    return static_cast<int>(GiveNoWiderAccess(Handle(original), Whole(folder, copyName)));
  }

  int RenameOver(const FolderRef& folder, const std::string& from, const std::string& to) override {
    return static_cast<int>(RenameOverPath(Whole(folder, from), Whole(folder, to)));
  }

  // A move without MOVEFILE_REPLACE_EXISTING puts the file under the name
  // only if the name holds nothing.
  int PlaceIfAbsent(const FolderRef& folder, const std::string& from,
                    const std::string& to) override {
    return Code(MoveFileExW(Whole(folder, from).c_str(), Whole(folder, to).c_str(),
                            MOVEFILE_WRITE_THROUGH));
  }

  int Remove(const FolderRef& folder, const std::string& name) override {
    return Code(DeleteFileW(Whole(folder, name).c_str()));
  }

  int ListNames(const FolderRef& folder, const std::string& prefix,
                std::vector<std::string>& names) override {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Whole(folder, prefix + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      return code == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(code);
    }
    do {
      names.push_back(Utf8FromWide(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return 0;
  }

  // Windows has no flush of a folder's names; MOVEFILE_WRITE_THROUGH and
  // NTFS's own journal stand in for it.
  int FlushFolder(const FolderRef&) override { return 0; }

  // The temporary folder, then the user's profile folder.
  bool OpenOtherFolder(int index, FolderRef& folder) override {
    std::vector<wchar_t> found(32768);
    DWORD length = index == 0   ? GetTempPathW(32768, found.data())
                   : index == 1 ? GetEnvironmentVariableW(L"USERPROFILE", found.data(), 32768)
                                : 0;
    if (length == 0 || length >= 32768) return false;
    folder = {};
    folder.Path = Utf8FromWide(std::wstring(found.data(), length));
    return true;
  }

  void Pause(int ms) override { Sleep(static_cast<DWORD>(ms)); }

  uint64_t Unpredictable() override {
    return GetTickCount64() * 6364136223846793005ull +
           (static_cast<uint64_t>(GetCurrentProcessId()) << 20) + ++counter_ * 40503u;
  }

  long long Now() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Nanoseconds(Ticks(now));
  }

  void NoteHiddenFile(const FolderRef& folder, const std::string& name) override {
    ::NoteHiddenFile(Whole(folder, name).c_str());
  }
  void ForgetHiddenFile() override { ::ForgetHiddenFile(); }

  bool Interrupted(int) override { return false; }
  bool Missing(int code) override {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  }
  bool Exists(int code) override {
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
  }
  bool HeldElsewhere(int code) override {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
  }
  // Another program's hold on the old file, or the folder's access list.
  bool Refused(int code) override {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
           code == ERROR_LOCK_VIOLATION;
  }
  bool ReadOnlyPlace(int code) override { return code == ERROR_WRITE_PROTECT; }
  int HeldCode() override { return ERROR_SHARING_VIOLATION; }
  const char* HoldingWays() override { return "opened without sharing, or locked"; }
  int NoSpaceCode() override { return ERROR_DISK_FULL; }
  int ErrorNumber(int code, FileOperation operation) override {
    return ErrorNumberForWindowsError(static_cast<unsigned long>(code), operation);
  }
  std::string Words(int code) override { return SystemMessage(static_cast<unsigned long>(code)); }
  bool SameName(const std::string& a, const std::string& b) override {
    return CompareStringOrdinal(WideFromUtf8(a).c_str(), -1, WideFromUtf8(b).c_str(), -1, TRUE) ==
           CSTR_EQUAL;
  }
  std::string PathInWords(const FolderRef& folder, const std::string& name) override {
    return ::PathInWords(Whole(folder, name));
  }
  size_t NameMax() override { return 255; }

 private:
  static std::wstring Whole(const FolderRef& folder, const std::string& name) {
    return InFolder(WideFromUtf8(folder.Path), WideFromUtf8(name));
  }

  unsigned counter_ = 0;
  UserOnlySecurity userOnly_;
};

}  // namespace

std::unique_ptr<FileCalls> MakeSystemFileCalls(const StopControl&) {
  return std::make_unique<WindowsFileCalls>();
}

// Handles, identities, positioned transfers and whole-file locks on Windows.
#include "userfile/system_calls_windows.h"

#include "userfile/host_failure_windows.h"

// Wraps Win32 handle, file-information, transfer and lock calls so that callers get plain results
// and can ask GetLastError about failures. A handle from OpenByName goes into a FileHandle, which
// closes it at scope end, and QueryFile reads the identity from the open handle rather than from
// the name. ReadAt and WriteAt loop over bounded pieces and name the offset of each, so they need
// no earlier seek. LockWholeFile polls with a lock request that never blocks, and UnlockWholeFile
// releases the same range.
FileHandle::~FileHandle() {
  if (Open()) CloseHandle(handle_);
}

void FileHandle::Reset(HANDLE handle) {
  if (Open()) CloseHandle(handle_);
  handle_ = handle;
}

bool FileHandle::Close() {
  // The caller must hold an open handle here. The member is cleared even when closing fails, so
  // the destructor never closes the same value twice.
  BOOL ok = CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  return ok != 0;
}

bool QueryFile(HANDLE handle, FileInfo& info) {
  BY_HANDLE_FILE_INFORMATION got;
  if (!GetFileInformationByHandle(handle, &got)) return false;
  info.Volume = got.dwVolumeSerialNumber;
  // The cast widens the high half before the shift, since a DWORD has only 32 bits: high 1 and low
  // 2 give 0x100000002.
  info.Index = (static_cast<uint64_t>(got.nFileIndexHigh) << 32) | got.nFileIndexLow;
  info.Size =
      static_cast<long long>((static_cast<uint64_t>(got.nFileSizeHigh) << 32) | got.nFileSizeLow);
  info.LastWrite = (static_cast<uint64_t>(got.ftLastWriteTime.dwHighDateTime) << 32) |
                   got.ftLastWriteTime.dwLowDateTime;
  info.Attributes = got.dwFileAttributes;
  info.Links = got.nNumberOfLinks;
  return true;
}

HANDLE OpenByName(const std::wstring& path, Access access) {
  DWORD wanted = access == Access::ReadWrite  ? GENERIC_READ | GENERIC_WRITE
                 : access == Access::ReadOnly ? GENERIC_READ
                                              : FILE_READ_ATTRIBUTES;
  DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
  // CreateFileW refuses to open a folder without this flag.
  if (access == Access::Identity) flags |= FILE_FLAG_BACKUP_SEMANTICS;
  return CreateFileW(path.c_str(), wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

bool QueryByName(const std::wstring& path, FileInfo& info) {
  FileHandle there(OpenByName(path, Access::Identity));
  return there.Open() && QueryFile(there.Get(), info);
}

bool HeldElsewhere(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

namespace {

OVERLAPPED At(long long offset) {
  OVERLAPPED at{};
  // Splits the offset into two 32-bit halves: 5 GiB, 0x140000000, becomes Offset 0x40000000 and
  // OffsetHigh 1.
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// The most one ReadFile or WriteFile moves.
constexpr size_t Chunk = 1u << 30;

}  // namespace

long long ReadAt(HANDLE handle, uint8_t* into, size_t room, long long offset) {
  size_t done = 0;
  while (done < room) {
    OVERLAPPED at = At(offset + static_cast<long long>(done));
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(room - done < Chunk ? room - done : Chunk);
    if (!ReadFile(handle, into + done, want, &n, &at)) {
      // A positioned read that starts at the end of the file fails with this code, so it ends the
      // loop with the count so far. Another error gives -1 even if earlier pieces arrived.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return static_cast<long long>(done);
}

size_t WriteAt(HANDLE handle, const uint8_t* data, size_t size, long long offset) {
  size_t done = 0;
  // Cleared first so that an empty block, which makes no call, does not leave an older error
  // behind.
  SetLastError(ERROR_SUCCESS);
  while (done < size) {
    OVERLAPPED at = At(offset + static_cast<long long>(done));
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(size - done < Chunk ? size - done : Chunk);
    if (!WriteFile(handle, data + done, want, &n, &at)) return done;
    if (n == 0) {
      SetLastError(ERROR_DISK_FULL);  // what a write that stores nothing means
      return done;
    }
    done += n;
  }
  return done;
}

bool SetFileSize(HANDLE handle, long long size) {
  LARGE_INTEGER to;
  to.QuadPart = size;
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved first.
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool PauseForLock(const StopControl& stop) {
  if (stop.StopRequestedNow()) return false;
  Sleep(LockStepMs);
  return !stop.StopRequestedNow();
}

LockResult LockWholeFile(const StopControl& stop, HANDLE handle, LockKind kind, int waitMs) {
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (kind == LockKind::Exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  // Counts nominal steps, not measured time. A waitMs of two steps gives three tries, at 0, 1 and
  // 2 steps; 0 gives one.
  for (int waited = 0;; waited += LockStepMs) {
    OVERLAPPED from{};
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &from)) return LockResult::Taken;
    DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_SHARING_VIOLATION && code != ERROR_IO_PENDING)
      return LockResult::Unsupported;
    if (waited >= waitMs) return LockResult::HeldElsewhere;
    if (!PauseForLock(stop)) return LockResult::Interrupted;
  }
}

void UnlockWholeFile(HANDLE handle) {
  OVERLAPPED from{};
  // The range must match the locked one exactly: offset 0 and both length halves MAXDWORD.
  UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &from);
}

std::string HeldElsewhereSentence(const std::string& path, DWORD code) {
  return path + " is held by another program (opened without sharing, or locked), so it could " +
         "not be opened: " + SystemMessage(code) + ".";
}

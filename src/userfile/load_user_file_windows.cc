// The load on Windows: opens the user file as the operator named it (never
// through a reparse point), resolves and remembers its folder and name,
// reads it whole under a shared lock until it holds still, and decodes the
// records into the table. The lock is let go before the load returns: a
// Windows lock is mandatory, and the game must go on reading the file while
// the operator edits.
#include <windows.h>

#include <cstring>
#include <string>

#include "userfile/check_places.h"
#include "userfile/host_failure_windows.h"
#include "userfile/load_rules.h"
#include "userfile/path_text_windows.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"

namespace {

const LoadResult Stopped{LoadOutcome::Interrupted, {}};

// A missing file in a folder that is itself gone is a missing path.
bool FolderIsGone(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideFromUtf8(FolderAsGiven(path)).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

IoResult NotARegularFile(const std::string& path) {
  return Failure(error_number::AccessDenied, place::LoadOpen, path + " is not a regular file.");
}

IoResult OpenFailure(const std::string& path, DWORD code, LoadAccess access) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
    return MissingFileFailure(path, FolderIsGone(path));
  // A folder cannot be opened as a file: Windows says only "access denied".
  if (code == ERROR_ACCESS_DENIED) {
    DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return NotARegularFile(path);
  }
  return WindowsFailure(code, FileOperation::Open, place::LoadOpen, OpenForWords(path, access));
}

// Opens the file as the path names it. A file held by another program (one
// that opened it without sharing) is waited for as a lock is, then
// reported as held.
LoadResult OpenAsNamed(const StopControl& stop, const std::string& path, LoadAccess access,
                       FileHandle& file) {
  const std::wstring wide = WideFromUtf8(path);
  const Access wanted = access == LoadAccess::ReadOnly ? Access::ReadOnly : Access::ReadWrite;
  for (int waited = 0;; waited += LockStepMs) {
    file.Reset(OpenByName(wide, wanted));
    if (file.Open()) return {};
    DWORD code = GetLastError();
    if (!HeldElsewhere(code)) return LoadFailed(stop, OpenFailure(path, code, access));
    if (waited >= LockWaitMs)
      return LoadFailed(stop, Failure(ErrorNumberForWindowsError(code, FileOperation::Open),
                                      place::LoadOpen, HeldElsewhereSentence(path, code)));
    if (!PauseForLock(stop)) return Stopped;
  }
}

// Whether the file stood still while it was read: the same file under the
// name, of the same size and last write before and after, and the bytes
// read those of its size (all there were room for, for a file too long).
bool HeldStill(const UserFile::State& state, const FileInfo& before, const FileInfo& after,
               size_t count) {
  bool same = NameLeadsTo(state, after) && before.SameFile(after) && before.Size == after.Size &&
              before.LastWrite == after.LastWrite;
  if (count >= LoadCapacity) return same;
  return same && static_cast<long long>(count) == after.Size;
}

// Whether the file was last written at least StillMs ago; a time ahead of
// the clock counts as recent.
bool ChangedLongAgo(const FileInfo& info) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return ticks >= info.LastWrite && (ticks - info.LastWrite) / 10000 >= StillMs;
}

// Whether the file stood still while count bytes of it were read into the
// remembered bytes: opened and info, its state before and after. False if
// the program asked to stop meanwhile.
bool HowItStood(UserFile::State& state, HANDLE file, const FileInfo& opened, const FileInfo& info,
                size_t count, Read& read) {
  read = Read::Moving;
  if (HeldStill(state, opened, info, count)) {
    // A change within one tick of the clock leaves the times as they were:
    // a second read must find the same bytes.
    long long again = ReadAt(file, state.OnDisk, LoadCapacity, 0);
    if (again == static_cast<long long>(count) &&
        std::memcmp(state.OnDisk, state.Remembered.Bytes, count) == 0)
      read = Read::Still;
  }
  // A file written a moment ago may be between a writer's cut and its
  // write: it must stay as it is for a while yet.
  if (read == Read::Still && !ChangedLongAgo(info)) {
    for (int step = 0; step < StillMs / LockStepMs; ++step)
      if (!PauseForLock(state.Stop)) return false;
    FileInfo later;
    if (!QueryFile(file, later) || !HeldStill(state, info, later, count)) read = Read::Moving;
  }
  return true;
}

// One open and read of the whole file into the remembered bytes; Moving
// when a writer changed it meanwhile.
LoadResult ReadOnce(UserFile::State& state, LoadAccess access, Read& read, long long& count,
                    FileInfo& info) {
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  FileHandle file;
  if (LoadResult r = OpenAsNamed(stop, path, access, file); r.Outcome != LoadOutcome::Loaded)
    return r;
  auto sizeFailure = [&] {
    return LoadFailed(stop, WindowsFailure(GetLastError(), FileOperation::Query, place::LoadSize,
                                           "could not get the size of " + path));
  };
  // A device (NUL, CON, a port) opens as a file does.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return LoadFailed(stop, NotARegularFile(path));
  FileInfo opened;
  if (!QueryFile(file.Get(), opened)) return sizeFailure();
  // A reparse point (a link, a junction) is opened itself and never
  // followed: it is no user file.
  if (!opened.Regular()) return LoadFailed(stop, NotARegularFile(path));
  if (IoResult r = ResolveFolder(state, file.Get(), opened); r.Failed())
    return LoadFailed(stop, std::move(r));

  // A writer that locks is let finish; one that holds on too long is not
  // waited for: a write-back compares before it writes anyway.
  LockResult lock = LockWholeFile(stop, file.Get(), LockKind::Shared, LockWaitMs);
  if (lock == LockResult::Interrupted) return Stopped;
  if (!QueryFile(file.Get(), opened)) return sizeFailure();

  // The count comes from the bytes actually read rather than from a size
  // that a writer may have changed.
  count = ReadAt(file.Get(), state.Remembered.Bytes, LoadCapacity, 0);
  if (count < 0)
    return LoadFailed(stop, WindowsFailure(GetLastError(), FileOperation::Read, place::LoadRead,
                                           "could not read record 1 of " + path));
  if (!QueryFile(file.Get(), info)) return sizeFailure();
  bool carriedOn = HowItStood(state, file.Get(), opened, info, static_cast<size_t>(count), read);
  if (lock == LockResult::Taken) UnlockWholeFile(file.Get());
  if (!carriedOn) return Stopped;
  if (!file.Close())
    return LoadFailed(stop, WindowsFailure(GetLastError(), FileOperation::Close, place::LoadClose,
                                           "could not close " + path));
  return {};
}

}  // namespace

LoadResult LoadUserFile(UserFile& userFile, UserTable& table, LoadAccess access) {
  UserFile::State& state = userFile.Internals();
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  RememberedFile& remembered = state.Remembered;
  if (stop.StopRequested()) return Stopped;

  // A file that a writer changes while it is read is read again; only a
  // read that the file's state agrees with is loaded.
  long long n = 0;
  FileInfo info;
  if (LoadResult r = ReadUntilStill(
          stop, path, [&](Read& read) { return ReadOnce(state, access, read, n, info); });
      r.Outcome != LoadOutcome::Loaded)
    return r;

  // Loading only the first records would drop the rest at the next write-back.
  if (static_cast<size_t>(n) >= LoadCapacity)
    return LoadFailed(stop, TooManyRecordsFailure(path, info.Size));
  if (LoadResult r = DecodeRecords(stop, path, remembered.Bytes, static_cast<size_t>(n), table);
      r.Outcome != LoadOutcome::Loaded)
    return r;
  Remember(remembered, info, remembered.Bytes, static_cast<size_t>(n));
  return {};
}

// The load: opens the user file as the operator named it, resolves and
// remembers its folder and name, and reads every record into the table at
// once. Each record passes through a buffer of its own on its way in, and
// the slot keeps its bytes as loaded for the write-backs.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "userfile/check_places.h"
#include "userfile/host_failure.h"
#include "userfile/load_rules.h"
#include "userfile/system_calls.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"
#include "userfile/user_table.h"

namespace {

// A missing file in a folder that is itself gone is a missing path.
bool FolderIsGone(const std::string& path) {
  struct stat folder;
  return stat(FolderAsGiven(path).c_str(), &folder) != 0 || folder.st_nlink == 0;
}

// The open's failure, in the words of the path as given.
IoResult OpenFailure(const std::string& path, int err, LoadAccess access) {
  if (err == ENOENT) return MissingFileFailure(path, FolderIsGone(path));
  return HostFailure(err, FileOperation::Open, place::LoadOpen, OpenForWords(path, access));
}

// Opens the file as the path names it. A file held by another program (a
// lease, or a mandatory lock, refuses the open with EAGAIN) is waited for as
// a lock is, then reported as held.
LoadResult OpenAsNamed(const StopControl& stop, const std::string& path, LoadAccess access,
                       FileDescriptor& file) {
  const LoadResult Stopped{LoadOutcome::Interrupted, {}};
  int mode = access == LoadAccess::ReadOnly ? O_RDONLY : O_RDWR;
  for (int waited = 0;; waited += LockStepMs) {
    file.Reset(Retrying(
        stop, [&] { return open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (file.Open()) return {};
    int err = errno;
    if (stop.Interrupted(err)) return Stopped;
    if (err != EAGAIN && err != EWOULDBLOCK)
      return LoadFailed(stop, OpenFailure(path, err, access));
    if (waited >= LockWaitMs)
      return LoadFailed(stop, Failure(ErrorNumberForErrno(err, FileOperation::Open),
                                      place::LoadOpen, HeldElsewhereSentence(path)));
    if (!PauseForLock(stop)) return Stopped;
  }
}

// Whether the file stood still while it was read: the same file under the
// name, of the same size and times before and after, and the bytes read
// those of its size (all there were room for, for a file that is too long).
bool HeldStill(const UserFile::State& state, const struct stat& before, const struct stat& after,
               size_t count) {
  struct stat there;
  if (Retrying(state.Stop, [&] {
        return fstatat(state.Remembered.Folder.Get(), state.Remembered.Name, &there,
                       AT_SYMLINK_NOFOLLOW);
      }) != 0)
    return false;
  bool same = there.st_dev == after.st_dev && there.st_ino == after.st_ino &&
              before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
              before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
              before.st_mtim.tv_nsec == after.st_mtim.tv_nsec &&
              before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
              before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
  if (count >= LoadCapacity) return same;
  return same && static_cast<off_t>(count) == after.st_size;
}

// Whether the file was last changed at least StillMs ago. A writer that
// cuts the file and writes it anew may be caught between the two with the
// same size and times before and after the read; it is not caught if its
// last change is that old. A change time ahead of the clock counts as
// recent.
bool ChangedLongAgo(const struct stat& info) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  long long ageMs = (static_cast<long long>(now.tv_sec) - info.st_ctim.tv_sec) * 1000 +
                    (now.tv_nsec - info.st_ctim.tv_nsec) / 1000000;
  return ageMs >= StillMs;
}

// Reads from the start until the file ends or the room is full; -1 and
// errno on failure.
ssize_t ReadWhole(const StopControl& stop, int fd, uint8_t* into, size_t room) {
  size_t done = 0;
  while (done < room) {
    ssize_t n = Retrying(
        stop, [&] { return pread(fd, into + done, room - done, static_cast<off_t>(done)); });
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Whether the file stood still while count bytes of it were read into the
// remembered bytes: opened and info, its status before and after. False if
// the program asked to stop meanwhile.
bool HowItStood(UserFile::State& state, int fd, const struct stat& opened, const struct stat& info,
                size_t count, Read& read) {
  const StopControl& stop = state.Stop;
  read = Read::Moving;
  if (HeldStill(state, opened, info, count)) {
    // A writer whose change keeps the size within one tick of the clock
    // leaves the times as they were: a second read must find the same bytes.
    ssize_t again = ReadWhole(stop, fd, state.OnDisk, LoadCapacity);
    if (again == static_cast<ssize_t>(count) &&
        std::memcmp(state.OnDisk, state.Remembered.Bytes, count) == 0)
      read = Read::Still;
  }
  // A file changed a moment ago may be between a writer's cut and its
  // write: it must stay as it is for a while yet. (A clock that differs
  // from the file system's, as a file server's may, costs only the wait.)
  if (read == Read::Still && !ChangedLongAgo(info)) {
    for (int step = 0; step < StillMs / LockStepMs; ++step)
      if (!PauseForLock(stop)) return false;
    struct stat later;
    if (Retrying(stop, [&] { return fstat(fd, &later); }) != 0 ||
        !HeldStill(state, info, later, count))
      read = Read::Moving;
  }
  return true;
}

// One open and read of the whole file into the remembered bytes; Moving
// when a writer changed it meanwhile.
LoadResult ReadOnce(UserFile::State& state, LoadAccess access, Read& read, ssize_t& count,
                    struct stat& info) {
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  RememberedFile& remembered = state.Remembered;
  const LoadResult Stopped{LoadOutcome::Interrupted, {}};
  FileDescriptor file;
  if (LoadResult r = OpenAsNamed(stop, path, access, file); r.Outcome != LoadOutcome::Loaded)
    return r;

  struct stat opened;
  if (Retrying(stop, [&] { return fstat(file.Get(), &opened); }) != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Query, place::LoadSize,
                                        "could not get the size of " + path));
  if (!S_ISREG(opened.st_mode))
    return LoadFailed(stop, Failure(error_number::AccessDenied, place::LoadOpen,
                                    path + " is not a regular file."));
  if (IoResult r = ResolveFolder(state, opened); r.Failed()) return LoadFailed(stop, std::move(r));

  // A writer that locks is let finish; one that holds on too long is not
  // waited for: a write-back compares before it writes anyway.
  if (LockWholeFile(stop, file.Get(), LockKind::Shared, LockWaitMs) == LockResult::Interrupted)
    return Stopped;
  if (Retrying(stop, [&] { return fstat(file.Get(), &opened); }) != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Query, place::LoadSize,
                                        "could not get the size of " + path));

  // The count comes from the bytes actually read rather than from a size
  // that a writer may have changed.
  count = ReadWhole(stop, file.Get(), remembered.Bytes, LoadCapacity);
  if (count < 0) {
    if (stop.Interrupted(errno)) return Stopped;
    return LoadFailed(stop, HostFailure(errno, FileOperation::Read, place::LoadRead,
                                        "could not read record 1 of " + path));
  }
  if (Retrying(stop, [&] { return fstat(file.Get(), &info); }) != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Query, place::LoadSize,
                                        "could not get the size of " + path));
  if (!HowItStood(state, file.Get(), opened, info, static_cast<size_t>(count), read))
    return Stopped;
  if (file.Close() != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Close, place::LoadClose,
                                        "could not close " + path));
  return {};
}

}  // namespace

LoadResult LoadUserFile(UserFile& userFile, UserTable& table, LoadAccess access) {
  UserFile::State& state = userFile.Internals();
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  RememberedFile& remembered = state.Remembered;
  const LoadResult Stopped{LoadOutcome::Interrupted, {}};
  if (stop.StopRequested()) return Stopped;

  // A file that a writer changes while it is read is read again; only a
  // read that the file's state agrees with is loaded.
  ssize_t n = 0;
  struct stat info;
  if (LoadResult r = ReadUntilStill(
          stop, path, [&](Read& read) { return ReadOnce(state, access, read, n, info); });
      r.Outcome != LoadOutcome::Loaded)
    return r;

  // Loading only the first records would drop the rest at the next write-back.
  if (static_cast<size_t>(n) >= LoadCapacity)
    return LoadFailed(stop, TooManyRecordsFailure(path, static_cast<long long>(info.st_size)));
  if (LoadResult r = DecodeRecords(stop, path, remembered.Bytes, static_cast<size_t>(n), table);
      r.Outcome != LoadOutcome::Loaded)
    return r;
  Remember(remembered, info, remembered.Bytes, static_cast<size_t>(n));
  return {};
}

// The load: opens the user file as the operator named it, resolves and
// remembers its folder and name, and reads every record into the table at
// once. Each record passes through a buffer of its own on its way in, and
// the slot keeps its bytes as loaded for the write-backs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "userfile/check_places.h"
#include "userfile/host_failure.h"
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

// A call that fails while a stop is pending (most often with EINTR) counts
// as the stop: the program is ending anyway, and nothing was committed.
LoadResult LoadFailed(const StopControl& stop, IoResult failure) {
  if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}};
  return {LoadOutcome::Failed, std::move(failure)};
}

// The open's failure, in the words of the path as given.
IoResult OpenFailure(const std::string& path, int err, LoadAccess access) {
  bool bareName = path.find('/') == std::string::npos;
  if (err == ENOENT && FolderIsGone(path)) {
    if (bareName)
      return Failure(error_number::PathNotFound, place::LoadOpen,
                     "the current folder no longer exists, so " + path + " cannot be found.");
    return Failure(
        error_number::PathNotFound, place::LoadOpen,
        "the folder " + FolderAsGiven(path) + " does not exist, so " + path + " cannot be found.");
  }
  if (err == ENOENT)
    return Failure(error_number::FileNotFound, place::LoadOpen,
                   path + " was not found" + (bareName ? " in the current folder." : "."));
  return HostFailure(
      err, FileOperation::Open, place::LoadOpen,
      "could not open " + path +
          (access == LoadAccess::ReadOnly ? " for reading" : " for reading and writing"));
}

// Decodes the records read into slots 1 to RecordCount, each through a
// record of its own; every slot keeps its bytes as loaded.
LoadResult TakeRecords(const StopControl& stop, const std::string& path, const uint8_t* bytes,
                       size_t count, UserTable& table) {
  table.RecordCount = static_cast<int16_t>(count / RecordSize);
  // One record is taken before the count is looked at, so a file without a
  // whole record fails here as a short read.
  int slot = 0;
  do {
    ++slot;
    if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}};
    size_t at = static_cast<size_t>(slot - 1) * RecordSize;
    if (at + RecordSize > count)
      return LoadFailed(stop, Failure(error_number::ShortRead, place::LoadRead,
                                      path + " ended inside record " + std::to_string(slot) +
                                          (slot == 1 ? ": it holds no whole record." : ".")));
    UserRecord record;
    std::memcpy(record.Bytes.data(), bytes + at, RecordSize);
    UserSlot& target = table[slot];
    static_cast<UserFields&>(target) = DecodeRecord(record);
    target.Loaded = record;
    target.Deleted = 0;
  } while (slot < table.RecordCount);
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
  int mode = access == LoadAccess::ReadOnly ? O_RDONLY : O_RDWR;
  int fd =
      Retrying(stop, [&] { return open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) {
    int err = errno;
    if (stop.Interrupted(err)) return Stopped;
    return LoadFailed(stop, OpenFailure(path, err, access));
  }
  FileDescriptor file(fd);

  struct stat info;
  if (Retrying(stop, [&] { return fstat(file.Get(), &info); }) != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Query, place::LoadSize,
                                        "could not get the size of " + path));
  if (!S_ISREG(info.st_mode))
    return LoadFailed(stop, Failure(error_number::AccessDenied, place::LoadOpen,
                                    path + " is not a regular file."));
  if (IoResult r = ResolveFolder(state, info); r.Failed()) return LoadFailed(stop, std::move(r));

  // A writer that locks is let finish; one that holds on too long is not
  // waited for: a write-back compares before it writes anyway.
  if (LockWholeFile(stop, file.Get(), LockKind::Shared, LockWaitMs) == LockResult::Interrupted)
    return Stopped;

  // One read takes the whole file, so the count comes from the bytes
  // actually read rather than from a size that a writer may have changed.
  ssize_t n = Retrying(stop, [&] { return read(file.Get(), remembered.Bytes, LoadCapacity); });
  if (n < 0) {
    if (stop.Interrupted(errno)) return Stopped;
    return LoadFailed(stop, HostFailure(errno, FileOperation::Read, place::LoadRead,
                                        "could not read record 1 of " + path));
  }
  if (Retrying(stop, [&] { return fstat(file.Get(), &info); }) != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Query, place::LoadSize,
                                        "could not get the size of " + path));
  // Loading only the first records would drop the rest at the next write-back.
  if (static_cast<size_t>(n) >= LoadCapacity) {
    long long records = static_cast<long long>(info.st_size) / RecordSize;
    if (records <= MaxUsers) records = MaxUsers + 1;
    return LoadFailed(
        stop, Failure(error_number::TooManyRecords, place::LoadCount,
                      path + " holds " + std::to_string(records) +
                          " records; this editor takes at most " + std::to_string(MaxUsers) + "."));
  }
  if (LoadResult r = TakeRecords(stop, path, remembered.Bytes, static_cast<size_t>(n), table);
      r.Outcome != LoadOutcome::Loaded)
    return r;

  if (file.Close() != 0)
    return LoadFailed(stop, HostFailure(errno, FileOperation::Close, place::LoadClose,
                                        "could not close " + path));
  Remember(remembered, info, remembered.Bytes, static_cast<size_t>(n));
  return {};
}

// Load and write-back of the user file.
//
// The load resolves the file once: the folder that holds it stays open for
// the whole run, and every write-back works there by name (openat, renameat)
// without following a link, so a link, FIFO or device put under the name
// later is never written through. Before a write-back writes anything it
// takes an exclusive lock and compares the file with what was loaded.
//
// The write-back never leaves a half-written file. Normally the records go
// to a new hidden file in the same folder, which is given the old file's
// owner, group, mode and extended attributes, flushed, and renamed over the
// old one. Where that identity cannot be kept, or the file has other hard
// links, or the folder refuses the new file or the rename, the old file is
// rewritten in place instead, after a flushed recovery copy of its bytes;
// a failure part-way writes those bytes back.
#include "userfile/user_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "userfile/backup_file.h"
#include "userfile/error_numbers.h"
#include "userfile/file_identity.h"
#include "userfile/system_calls.h"
#include "userfile/user_table.h"

const char* UserFilePath = UserFileName;
bool KeepBackup = false;

namespace {

// Where each check sits, for the run-time error report. Reports and tests
// name these values: never renumber one; a new check gets a new value.
// Retired, so never reused: 0001:0030 (a seek before the read) and
// 0002:0008 (following a link at write-back).
namespace place {
constexpr uint16_t LoadSegment = 0x0001;
constexpr uint16_t WriteSegment = 0x0002;
constexpr CheckPlace LoadOpen{LoadSegment, 0x0010};
constexpr CheckPlace LoadSize{LoadSegment, 0x0020};
constexpr CheckPlace LoadCount{LoadSegment, 0x0028};
constexpr CheckPlace LoadRead{LoadSegment, 0x0040};
constexpr CheckPlace LoadClose{LoadSegment, 0x0050};
constexpr CheckPlace LoadFolder{LoadSegment, 0x0058};  // new: resolving the file's folder
constexpr CheckPlace WriteOpen{WriteSegment, 0x0010};
constexpr CheckPlace WriteCreate{WriteSegment, 0x0018};
constexpr CheckPlace WriteSeek{WriteSegment, 0x0020};
constexpr CheckPlace WriteRecord{WriteSegment, 0x0030};
constexpr CheckPlace WriteTruncate{WriteSegment, 0x0034};
constexpr CheckPlace WriteSync{WriteSegment, 0x0038};
constexpr CheckPlace WritePermissions{WriteSegment, 0x003C};
constexpr CheckPlace WriteClose{WriteSegment, 0x0040};
constexpr CheckPlace WriteRename{WriteSegment, 0x0048};
constexpr CheckPlace WriteSyncFolder{WriteSegment, 0x0050};
constexpr CheckPlace WriteCompare{WriteSegment, 0x0058};       // new: reading the file to compare
constexpr CheckPlace WriteRecoveryCopy{WriteSegment, 0x0060};  // new: the in-place recovery copy
constexpr CheckPlace WriteBackup{WriteSegment, 0x0068};        // new: the --backup copy
}  // namespace place

// One more record than the table holds shows that a file is too long.
constexpr size_t LoadCapacity = (MaxUsers + 1) * RecordSize;

// The file as the load (or the last write-back) left it.
struct RememberedFile {
  int Folder = -1;
  bool FolderSyncable = false;  // opened for reading, so fsync works on it
  char FolderPath[PATH_MAX] = "";
  char Name[NAME_MAX + 1] = "";
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec ModTime {};
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  uint8_t Bytes[LoadCapacity] = {};
  size_t ByteCount = 0;
};

RememberedFile TheFile;
// What the name holds now, read for the comparison; then the bytes written.
uint8_t Scratch[LoadCapacity + 1];

IoResult Failure(int errorNumber, CheckPlace where, std::string detail) {
  return IoResult{errorNumber, where, std::move(detail)};
}

IoResult HostFailure(int err, FileOperation operation, CheckPlace where, const std::string& what) {
  return Failure(ErrorNumberForErrno(err, operation), where,
                 what + ": " + std::strerror(err) + ".");
}

std::string Named() {
  return UserFilePath;
}

// The folder part of the path as given: "." for a bare name.
std::string FolderAsGiven() {
  const char* slash = std::strrchr(UserFilePath, '/');
  if (slash == nullptr) return ".";
  if (slash == UserFilePath) return "/";
  return std::string(UserFilePath, slash);
}

// The folder as a sentence names it.
std::string FolderInWords() {
  if (std::strchr(UserFilePath, '/') == nullptr) return "the current folder";
  return "the folder " + FolderAsGiven();
}

// A missing file in a folder that is itself gone is a missing path.
bool FolderIsGone() {
  struct stat folder;
  return stat(FolderAsGiven().c_str(), &folder) != 0 || folder.st_nlink == 0;
}

// A call that fails while a stop is pending (most often with EINTR) counts
// as the stop: the program is ending anyway, and nothing was committed.
LoadResult LoadFailed(IoResult failure) {
  if (StopRequested()) return {LoadOutcome::Interrupted, {}};
  return {LoadOutcome::Failed, std::move(failure)};
}

WriteBackResult WriteFailed(IoResult failure) {
  if (StopRequested()) return {WriteBackOutcome::Interrupted, {}};
  return {WriteBackOutcome::Failed, std::move(failure)};
}

bool Interrupted(int err) {
  return err == EINTR && StopRequested();
}

// Opens the folder that holds the file as the path names it (through any
// links), and checks that the name there is the file opened.
IoResult ResolveFolder(const struct stat& opened) {
  if (TheFile.Folder >= 0) close(TheFile.Folder);
  TheFile.Folder = -1;
  char resolved[PATH_MAX];
  if (realpath(UserFilePath, resolved) == nullptr)
    return HostFailure(errno, FileOperation::Open, place::LoadFolder,
                       "could not find the folder that holds " + Named());
  char* slash = std::strrchr(resolved, '/');
  if (std::strlen(slash + 1) > NAME_MAX)
    return HostFailure(ENAMETOOLONG, FileOperation::Open, place::LoadFolder,
                       "could not find the folder that holds " + Named());
  std::strcpy(TheFile.Name, slash + 1);
  if (slash == resolved)
    slash[1] = '\0';
  else
    *slash = '\0';
  std::strcpy(TheFile.FolderPath, resolved);

  int folder =
      Retrying([&] { return open(TheFile.FolderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  TheFile.FolderSyncable = folder >= 0;
  if (folder < 0 && errno == EACCES)
    folder = Retrying([&] { return open(TheFile.FolderPath, O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0)
    return HostFailure(errno, FileOperation::Open, place::LoadFolder,
                       std::string("could not open the folder ") + TheFile.FolderPath);
  TheFile.Folder = folder;
  struct stat there;
  if (Retrying([&] { return fstatat(folder, TheFile.Name, &there, AT_SYMLINK_NOFOLLOW); }) != 0 ||
      there.st_dev != opened.st_dev || there.st_ino != opened.st_ino)
    return Failure(error_number::AccessDenied, place::LoadFolder,
                   Named() + " was replaced while it was being opened.");
  return {};
}

void Remember(const struct stat& info, const uint8_t* bytes, size_t count) {
  TheFile.Device = info.st_dev;
  TheFile.Inode = info.st_ino;
  TheFile.Size = info.st_size;
  TheFile.ModTime = info.st_mtim;
  TheFile.Mode = info.st_mode;
  TheFile.Owner = info.st_uid;
  TheFile.Group = info.st_gid;
  if (bytes != TheFile.Bytes) std::memcpy(TheFile.Bytes, bytes, count);
  TheFile.ByteCount = count;
}

}  // namespace

const char* UserFileBaseName() {
  const char* slash = std::strrchr(UserFilePath, '/');
  return slash == nullptr ? UserFilePath : slash + 1;
}

LoadResult LoadUserFile(LoadAccess access) {
  const LoadResult Stopped{LoadOutcome::Interrupted, {}};
  if (StopRequested()) return Stopped;
  int mode = access == LoadAccess::ReadOnly ? O_RDONLY : O_RDWR;
  int fd = Retrying([&] { return open(UserFilePath, mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) {
    int err = errno;
    if (Interrupted(err)) return Stopped;
    if (err == ENOENT && FolderIsGone()) {
      if (std::strchr(UserFilePath, '/') == nullptr)
        return LoadFailed(
            Failure(error_number::PathNotFound, place::LoadOpen,
                    "the current folder no longer exists, so " + Named() + " cannot be found."));
      return LoadFailed(Failure(error_number::PathNotFound, place::LoadOpen,
                                "the folder " + FolderAsGiven() + " does not exist, so " + Named() +
                                    " cannot be found."));
    }
    if (err == ENOENT)
      return LoadFailed(Failure(
          error_number::FileNotFound, place::LoadOpen,
          Named() + " was not found" +
              (std::strchr(UserFilePath, '/') == nullptr ? " in the current folder." : ".")));
    return LoadFailed(HostFailure(
        err, FileOperation::Open, place::LoadOpen,
        "could not open " + Named() +
            (access == LoadAccess::ReadOnly ? " for reading" : " for reading and writing")));
  }
  FileDescriptor file(fd);

  struct stat info;
  if (Retrying([&] { return fstat(file.Get(), &info); }) != 0)
    return LoadFailed(HostFailure(errno, FileOperation::Query, place::LoadSize,
                                  "could not get the size of " + Named()));
  if (!S_ISREG(info.st_mode))
    return LoadFailed(
        Failure(error_number::AccessDenied, place::LoadOpen, Named() + " is not a regular file."));
  if (IoResult r = ResolveFolder(info); r.Failed()) return LoadFailed(std::move(r));

  // A writer that locks is let finish; one that holds on too long is not
  // waited for: a write-back compares before it writes anyway.
  if (LockWholeFile(file.Get(), LockKind::Shared, LockWaitMs) == LockResult::Interrupted)
    return Stopped;

  // One read takes the whole file, so the count comes from the bytes
  // actually read rather than from a size that a writer may have changed.
  ssize_t n = Retrying([&] { return read(file.Get(), TheFile.Bytes, LoadCapacity); });
  if (n < 0) {
    if (Interrupted(errno)) return Stopped;
    return LoadFailed(HostFailure(errno, FileOperation::Read, place::LoadRead,
                                  "could not read record 1 of " + Named()));
  }
  if (Retrying([&] { return fstat(file.Get(), &info); }) != 0)
    return LoadFailed(HostFailure(errno, FileOperation::Query, place::LoadSize,
                                  "could not get the size of " + Named()));
  // Loading only the first records would drop the rest at the next write-back.
  if (static_cast<size_t>(n) >= LoadCapacity) {
    long long records = static_cast<long long>(info.st_size) / RecordSize;
    if (records <= MaxUsers) records = MaxUsers + 1;
    return LoadFailed(Failure(error_number::TooManyRecords, place::LoadCount,
                              Named() + " holds " + std::to_string(records) +
                                  " records; this editor takes at most " +
                                  std::to_string(MaxUsers) + "."));
  }
  RecordCount = static_cast<int16_t>(n / RecordSize);

  // One record is taken before the count is looked at, so a file without a
  // whole record fails here as a short read.
  int slot = 0;
  do {
    ++slot;
    if (StopRequested()) return Stopped;
    size_t at = static_cast<size_t>(slot - 1) * RecordSize;
    if (at + RecordSize > static_cast<size_t>(n))
      return LoadFailed(Failure(error_number::ShortRead, place::LoadRead,
                                Named() + " ended inside record " + std::to_string(slot) +
                                    (slot == 1 ? ": it holds no whole record." : ".")));
    std::memcpy(RecordBuffer.Bytes.data(), TheFile.Bytes + at, RecordSize);
    UserSlot& target = UserTable[slot];
    static_cast<UserFields&>(target) = DecodeRecord(RecordBuffer);
    target.Loaded = RecordBuffer;
    target.Deleted = 0;
  } while (slot < RecordCount);

  if (file.Close() != 0)
    return LoadFailed(
        HostFailure(errno, FileOperation::Close, place::LoadClose, "could not close " + Named()));
  Remember(info, TheFile.Bytes, static_cast<size_t>(n));
  return {};
}

namespace {

// A hidden file of our own beside the user file, or in another folder.
struct HiddenFile {
  int Folder = -1;
  char Name[NAME_MAX + 1] = "";
  char Path[PATH_MAX] = "";  // for sentences
  FileDescriptor File;

  void Remove() {
    if (Name[0] != '\0') Retrying([&] { return unlinkat(Folder, Name, 0); });
    Name[0] = '\0';
  }
};

// Creates "<prefix><name><suffix>XXXXXX" in the folder, exclusively; -1 and
// errno on failure.
int CreateHidden(int folder, const char* folderPath, const char* prefix, const char* suffix,
                 HiddenFile& out) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
      unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + attempt * 40503u;
      for (unsigned char& c : random) c = static_cast<unsigned char>(value >>= 5);
    }
    char tag[7];
    for (int i = 0; i < 6; ++i) tag[i] = Letters[random[i] % 62];
    tag[6] = '\0';
    // A long name is cut so that the hidden one still fits.
    int room = NAME_MAX - static_cast<int>(std::strlen(prefix) + std::strlen(suffix) + 6);
    std::snprintf(out.Name, sizeof out.Name, "%s%.*s%s%s", prefix, room, TheFile.Name, suffix, tag);
    int fd = Retrying([&] {
      return openat(folder, out.Name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd >= 0) {
      out.Folder = folder;
      std::snprintf(out.Path, sizeof out.Path, "%s/%s", folderPath, out.Name);
      out.File.Reset(fd);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  out.Name[0] = '\0';
  return -1;
}

enum class Step { Done, Refused, Interrupted, Failed };

struct StepResult {
  Step Outcome = Step::Done;
  IoResult Failure;
};

StepResult StepFailed(IoResult failure) {
  return {Step::Failed, std::move(failure)};
}

int CountUnmarked() {
  int count = 0;
  for (int slot = 1; slot <= RecordCount; ++slot) count += UserTable[slot].Deleted == 0;
  return count;
}

// Writes the unmarked slots, in slot order, through RecordBuffer, each from
// its own loaded bytes; the bytes written gather in Scratch.
StepResult WriteRecords(int fd) {
  size_t at = 0;
  for (int slot = 1; slot <= RecordCount; ++slot) {
    if (UserTable[slot].Deleted != 0) continue;
    if (StopRequested()) return {Step::Interrupted, {}};
    RecordBuffer = UserTable[slot].Loaded;
    EncodeRecord(UserTable[slot], RecordBuffer);
    errno = 0;
    ssize_t n = WriteFully(fd, RecordBuffer.Bytes.data(), RecordSize);
    if (n != RecordSize) {
      int err = errno;
      if (Interrupted(err)) return {Step::Interrupted, {}};
      std::string what = "could not write record " + std::to_string(slot) + " to " + Named();
      if (n < 0)
        return StepFailed(HostFailure(err, FileOperation::Write, place::WriteRecord, what));
      return StepFailed(
          Failure(error_number::ShortWrite, place::WriteRecord,
                  what + (err != 0 ? std::string(": ") + std::strerror(err) + "." : ".")));
    }
    std::memcpy(Scratch + at, RecordBuffer.Bytes.data(), RecordSize);
    at += RecordSize;
  }
  return {};
}

// Whether the open file holds exactly the bytes remembered.
StepResult CompareWithLoaded(int fd, bool& same) {
  size_t done = 0;
  while (done < sizeof Scratch) {
    ssize_t n = Retrying(
        [&] { return pread(fd, Scratch + done, sizeof Scratch - done, static_cast<off_t>(done)); });
    if (n < 0) {
      if (Interrupted(errno)) return {Step::Interrupted, {}};
      return StepFailed(HostFailure(errno, FileOperation::Read, place::WriteCompare,
                                    "could not read " + Named() + " to compare it"));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  same = done == TheFile.ByteCount && std::memcmp(Scratch, TheFile.Bytes, done) == 0;
  return {};
}

// Writes a new file beside the old one and renames it into place. Refused
// when the folder takes no new file, the rename is not allowed, or the new
// file cannot be given the old one's identity: then nothing has changed.
StepResult ReplaceByRename(int oldFd, const struct stat* old, struct stat& written) {
  HiddenFile fresh;
  int fd = CreateHidden(TheFile.Folder, TheFile.FolderPath, ".", ".new-", fresh);
  if (fd < 0) {
    int err = errno;
    if (Interrupted(err)) return {Step::Interrupted, {}};
    if (err == EACCES || err == EPERM) return {Step::Refused, {}};
    if (err == ENOENT)
      return StepFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                                "the folder " + FolderAsGiven() + " no longer exists."));
    return StepFailed(HostFailure(err, FileOperation::Open, place::WriteCreate,
                                  "could not create a new file in " + FolderAsGiven()));
  }
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return r;
  };

  if (StepResult r = WriteRecords(fd); r.Outcome != Step::Done) return discard(std::move(r));
  if (old != nullptr) {
    if (!CopyIdentity(oldFd, *old, fd)) return discard({Step::Refused, {}});
  } else {
    // Nothing regular stands under the name now: the new file takes the
    // loaded one's owner (where allowed) and mode.
    Retrying([&] { return fchown(fd, TheFile.Owner, TheFile.Group); });
    if (Retrying([&] { return fchmod(fd, TheFile.Mode & 07777); }) != 0)
      return discard(
          StepFailed(HostFailure(errno, FileOperation::Write, place::WritePermissions,
                                 "could not set the permissions of the new " + Named())));
  }
  if (Retrying([&] { return fsync(fd); }) != 0) {
    if (Interrupted(errno)) return discard({Step::Interrupted, {}});
    return discard(StepFailed(HostFailure(errno, FileOperation::Sync, place::WriteSync,
                                          "could not flush the new " + Named())));
  }
  if (StopRequested()) return discard({Step::Interrupted, {}});
  if (Retrying([&] { return fstat(fd, &written); }) != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Query, place::WriteClose,
                                          "could not query the new " + Named())));
  if (fresh.File.Close() != 0)
    return discard(StepFailed(HostFailure(errno, FileOperation::Close, place::WriteClose,
                                          "could not close the new " + Named())));

  // From here on the write-back finishes: Retrying no longer gives up on a stop.
  BeginCommit();
  if (Retrying([&] {
        return renameat(TheFile.Folder, fresh.Name, TheFile.Folder, TheFile.Name);
      }) != 0) {
    int err = errno;
    EndCommit();
    // A sticky folder lets us create a file but not replace another's.
    if ((err == EACCES || err == EPERM) && old != nullptr) return discard({Step::Refused, {}});
    return discard(StepFailed(HostFailure(err, FileOperation::Rename, place::WriteRename,
                                          "could not put the new " + Named() + " in place")));
  }
  fresh.Name[0] = '\0';
  // The rename is only durable once the folder itself is flushed.
  if (TheFile.FolderSyncable) {
    int rc = Retrying([&] { return fsync(TheFile.Folder); });
    if (rc != 0 && errno != EINVAL) {
      int err = errno;
      EndCommit();
      return StepFailed(HostFailure(err, FileOperation::Sync, place::WriteSyncFolder,
                                    "could not flush the folder " + FolderAsGiven()));
    }
  }
  EndCommit();
  return {};
}

// The recovery copy goes beside the file when the folder takes new files,
// else into the user's runtime folder or the temporary folder.
int CreateRecoveryCopy(HiddenFile& copy, FileDescriptor& otherFolder) {
  int fd = CreateHidden(TheFile.Folder, TheFile.FolderPath, ".", ".recovery-", copy);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* where = std::getenv(variable);
    if (where == nullptr || where[0] != '/') continue;
    otherFolder.Reset(Retrying([&] { return open(where, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (otherFolder.Open() &&
        (fd = CreateHidden(otherFolder.Get(), where, "usredit-", ".recovery-", copy)) >= 0)
      return fd;
  }
  otherFolder.Reset(Retrying([] { return open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!otherFolder.Open()) return -1;
  return CreateHidden(otherFolder.Get(), "/tmp", "usredit-", ".recovery-", copy);
}

// Copies every byte from one file to the other, from the start, and cuts
// the target to that length. -1 and errno on failure.
int CopyFile(int from, int to) {
  off_t at = 0;
  for (;;) {
    ssize_t n = Retrying([&] { return pread(from, Scratch, sizeof Scratch, at); });
    if (n < 0) return -1;
    if (n == 0) break;
    if (Retrying([&] { return lseek(to, at, SEEK_SET); }) < 0) return -1;
    errno = ENOSPC;  // what a write that stores fewer bytes without an error means
    if (WriteFully(to, Scratch, static_cast<size_t>(n)) != n) return -1;
    at += n;
  }
  if (Retrying([&] { return ftruncate(to, at); }) != 0) return -1;
  return 0;
}

// Overwrites the old file through its descriptor and cuts it to length,
// after a flushed recovery copy; a failure part-way puts the old bytes back.
StepResult RewriteInPlace(int fd, struct stat& written) {
  HiddenFile copy;
  FileDescriptor otherFolder;
  if (CreateRecoveryCopy(copy, otherFolder) < 0) {
    if (Interrupted(errno)) return {Step::Interrupted, {}};
    return StepFailed(HostFailure(errno, FileOperation::Open, place::WriteRecoveryCopy,
                                  "could not make a recovery copy of " + Named()));
  }
  if (CopyFile(fd, copy.File.Get()) != 0 || Retrying([&] { return fsync(copy.File.Get()); }) != 0) {
    int err = errno;
    copy.Remove();
    if (Interrupted(err)) return {Step::Interrupted, {}};
    return StepFailed(HostFailure(err, FileOperation::Write, place::WriteRecoveryCopy,
                                  "could not make a recovery copy of " + Named()));
  }
  if (StopRequested()) {
    copy.Remove();
    return {Step::Interrupted, {}};
  }

  BeginCommit();
  auto restore = [&](IoResult failure) {
    if (CopyFile(copy.File.Get(), fd) == 0 && fsync(fd) == 0) {
      copy.Remove();
      failure.Detail += " " + Named() + " was put back as it was.";
    } else {
      failure.Detail += std::string(" The old records are kept in ") + copy.Path + ".";
    }
    EndCommit();
    return StepFailed(std::move(failure));
  };
  if (Retrying([&] { return lseek(fd, 0, SEEK_SET); }) < 0) {
    int err = errno;
    copy.Remove();
    EndCommit();
    return StepFailed(
        HostFailure(err, FileOperation::Write, place::WriteSeek, "could not rewind " + Named()));
  }
  if (StepResult r = WriteRecords(fd); r.Outcome != Step::Done)
    return restore(std::move(r.Failure));
  if (Retrying([&] { return ftruncate(fd, static_cast<off_t>(CountUnmarked()) * RecordSize); }) !=
      0)
    return restore(HostFailure(errno, FileOperation::Write, place::WriteTruncate,
                               "could not cut " + Named() + " to its new length"));
  if (Retrying([&] { return fsync(fd); }) != 0)
    return restore(
        HostFailure(errno, FileOperation::Sync, place::WriteSync, "could not flush " + Named()));
  if (Retrying([&] { return fstat(fd, &written); }) != 0)
    written.st_size = static_cast<off_t>(CountUnmarked()) * RecordSize;
  copy.Remove();
  EndCommit();
  return {};
}

// The backup's name in the file's folder.
std::string BackupName() {
  return BackupPathFor(TheFile.Name);
}

// Copies the old file, as the name holds it now, to a hidden file and
// renames that over the backup's name: an older backup, or a link put in
// its place, is replaced, never written through.
StepResult KeepBackupCopy(int oldFd) {
  std::string name = BackupName();
  auto failed = [&](int err, FileOperation operation, const std::string& what) {
    return StepFailed(HostFailure(err, operation, place::WriteBackup, what));
  };
  if (name == TheFile.Name)
    return StepFailed(Failure(error_number::AccessDenied, place::WriteBackup,
                              "the backup of " + Named() + " would replace the file itself."));
  HiddenFile copy;
  int fd = CreateHidden(TheFile.Folder, TheFile.FolderPath, ".", ".bak-", copy);
  if (fd < 0) {
    if (Interrupted(errno)) return {Step::Interrupted, {}};
    return failed(errno, FileOperation::Open,
                  "could not create the backup " + UserFileBackupPath());
  }
  auto discard = [&](StepResult r) {
    copy.Remove();
    return r;
  };
  if (CopyFile(oldFd, fd) != 0)
    return discard(failed(errno, FileOperation::Write,
                          "could not copy " + Named() + " to " + UserFileBackupPath()));
  Retrying([&] { return fchown(fd, TheFile.Owner, TheFile.Group); });  // where allowed
  if (Retrying([&] { return fchmod(fd, TheFile.Mode & 07777); }) != 0 ||
      Retrying([&] { return fsync(fd); }) != 0)
    return discard(failed(errno, FileOperation::Sync, "could not flush " + UserFileBackupPath()));
  if (copy.File.Close() != 0)
    return discard(failed(errno, FileOperation::Close, "could not close " + UserFileBackupPath()));
  if (Retrying([&] { return renameat(TheFile.Folder, copy.Name, TheFile.Folder, name.c_str()); }) !=
      0)
    return discard(failed(errno, FileOperation::Rename,
                          "could not put the backup " + UserFileBackupPath() + " in place"));
  copy.Name[0] = '\0';
  return {};
}

}  // namespace

int LoadedTrailingBytes() {
  return static_cast<int>(TheFile.ByteCount % RecordSize);
}

std::string UserFileBackupPath() {
  if (TheFile.Name[0] == '\0' || std::strcmp(TheFile.Name, UserFileBaseName()) == 0)
    return BackupPathFor(UserFilePath);
  return std::string(TheFile.FolderPath) + "/" + BackupName();
}

WriteBackResult WriteUserTable(WriteBackMode mode) {
  const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};
  const WriteBackResult Changed{WriteBackOutcome::ChangedOnDisk, {}};
  if (StopRequested()) return Stopped;
  struct stat folderInfo;
  if (TheFile.Folder < 0 || Retrying([&] { return fstat(TheFile.Folder, &folderInfo); }) != 0 ||
      folderInfo.st_nlink == 0)
    return WriteFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                               "the folder " + FolderAsGiven() + " no longer exists."));

  // Only a regular file under the name is opened; a link, FIFO or device
  // that appeared there is a changed file, and is never opened or followed.
  struct stat now;
  FileDescriptor old;
  if (Retrying([&] { return fstatat(TheFile.Folder, TheFile.Name, &now, AT_SYMLINK_NOFOLLOW); }) ==
          0 &&
      S_ISREG(now.st_mode)) {
    old.Reset(Retrying([&] {
      return openat(TheFile.Folder, TheFile.Name,
                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }));
    if (!old.Open()) {
      int err = errno;
      if (Interrupted(err)) return Stopped;
      if (err != ENOENT && err != ELOOP)
        return WriteFailed(HostFailure(err, FileOperation::Open, place::WriteOpen,
                                       "could not open " + Named() + " for writing"));
    } else if (Retrying([&] { return fstat(old.Get(), &now); }) != 0 || !S_ISREG(now.st_mode)) {
      old.Reset(-1);
    }
  }

  if (old.Open()) {
    switch (LockWholeFile(old.Get(), LockKind::Exclusive,
                          mode == WriteBackMode::WaitForLock ? LockWaitMs : 0)) {
      case LockResult::Interrupted:
        return Stopped;
      case LockResult::HeldElsewhere:
        if (mode != WriteBackMode::OverwriteAnyway) return {WriteBackOutcome::Locked, {}};
        break;
      case LockResult::Taken:
      case LockResult::Unsupported:
        break;
    }
  }
  if (mode != WriteBackMode::OverwriteAnyway) {
    if (!old.Open() || now.st_dev != TheFile.Device || now.st_ino != TheFile.Inode) return Changed;
    bool same = false;
    StepResult r = CompareWithLoaded(old.Get(), same);
    if (r.Outcome == Step::Interrupted) return Stopped;
    if (r.Outcome == Step::Failed) return WriteFailed(std::move(r.Failure));
    if (!same) return Changed;
  }
  if (StopRequested()) return Stopped;
  if (KeepBackup && old.Open()) {
    StepResult b = KeepBackupCopy(old.Get());
    if (b.Outcome == Step::Interrupted) return Stopped;
    if (b.Outcome == Step::Failed) return WriteFailed(std::move(b.Failure));
  }

  // Other hard links must go on seeing the one file.
  struct stat written;
  StepResult r{Step::Refused, {}};
  if (!old.Open() || now.st_nlink <= 1)
    r = ReplaceByRename(old.Get(), old.Open() ? &now : nullptr, written);
  if (r.Outcome == Step::Refused) {
    if (!old.Open())
      return WriteFailed(Failure(error_number::AccessDenied, place::WriteCreate,
                                 FolderInWords() + " does not allow creating " + Named() + "."));
    r = RewriteInPlace(old.Get(), written);
  }
  if (r.Outcome == Step::Interrupted) return Stopped;
  if (r.Outcome == Step::Failed) return WriteFailed(std::move(r.Failure));

  if (old.Open() && old.Close() != 0)
    return WriteFailed(
        HostFailure(errno, FileOperation::Close, place::WriteClose, "could not close " + Named()));
  Remember(written, Scratch, static_cast<size_t>(CountUnmarked()) * RecordSize);
  Modified = false;
  return {};
}

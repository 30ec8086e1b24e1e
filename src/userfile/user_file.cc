// Load and write-back of QUIZMAR.USR.
//
// The write-back never leaves a half-written file: the records go to a new
// file in the same folder, which is flushed and then renamed over the old one.
// Two cases keep the old file's identity instead and rewrite it in place: the
// file has other hard links (they must go on seeing the one file), or the
// folder does not let us create a file beside it.
#include "userfile/user_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "userfile/error_numbers.h"
#include "userfile/user_table.h"

namespace {

// Where each check sits, for the run-time error report.
namespace place {
constexpr uint16_t LoadSegment = 0x0001;
constexpr uint16_t WriteSegment = 0x0002;
constexpr CheckPlace LoadOpen{LoadSegment, 0x0010};
constexpr CheckPlace LoadSize{LoadSegment, 0x0020};
constexpr CheckPlace LoadCount{LoadSegment, 0x0028};
constexpr CheckPlace LoadSeek{LoadSegment, 0x0030};
constexpr CheckPlace LoadRead{LoadSegment, 0x0040};
constexpr CheckPlace LoadClose{LoadSegment, 0x0050};
constexpr CheckPlace WriteResolve{WriteSegment, 0x0008};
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
}  // namespace place

IoResult Failure(int errorNumber, CheckPlace where, std::string detail) {
  return IoResult{errorNumber, where, std::move(detail)};
}

IoResult HostFailure(int err, FileOperation operation, CheckPlace where, const std::string& what) {
  return Failure(ErrorNumberForErrno(err, operation), where,
                 what + ": " + std::strerror(err) + ".");
}

// A missing file in a folder that itself was removed is a missing path.
bool CurrentFolderIsGone() {
  struct stat folder;
  return stat(".", &folder) != 0 || folder.st_nlink == 0;
}

// read() until the whole record is in, or the file ends, or an error.
ssize_t ReadFully(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t WriteFully(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Closes a descriptor on every way out of a scope unless released first.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and reports the result; the destructor then does nothing.
  int Close() {
    int rc = close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Writes the unmarked slots, in slot order, through RecordBuffer.
IoResult WriteRecords(int fd, const char* name) {
  for (int slot = 1; slot <= RecordCount; ++slot) {
    if (UserTable[slot].Deleted != 0) continue;
    EncodeRecord(UserTable[slot], RecordBuffer);
    errno = 0;
    ssize_t n = WriteFully(fd, RecordBuffer.Bytes.data(), RecordSize);
    if (n != RecordSize) {
      int err = errno;
      std::string what = "could not write record " + std::to_string(slot) + " to " + name;
      if (n < 0) return HostFailure(err, FileOperation::Write, place::WriteRecord, what);
      return Failure(error_number::ShortWrite, place::WriteRecord,
                     what + (err != 0 ? std::string(": ") + std::strerror(err) + "." : "."));
    }
  }
  return {};
}

int CountUnmarked() {
  int count = 0;
  for (int slot = 1; slot <= RecordCount; ++slot) count += UserTable[slot].Deleted == 0;
  return count;
}

// Overwrites the file through an open descriptor and cuts it to its new length.
IoResult RewriteInPlace(int fd, const char* name) {
  if (lseek(fd, 0, SEEK_SET) < 0)
    return HostFailure(errno, FileOperation::Write, place::WriteSeek,
                       std::string("could not rewind ") + name);
  if (IoResult r = WriteRecords(fd, name); r.Failed()) return r;
  if (ftruncate(fd, static_cast<off_t>(CountUnmarked()) * RecordSize) != 0)
    return HostFailure(errno, FileOperation::Write, place::WriteTruncate,
                       std::string("could not cut ") + name + " to its new length");
  if (fsync(fd) != 0)
    return HostFailure(errno, FileOperation::Sync, place::WriteSync,
                       std::string("could not flush ") + name);
  return {};
}

// Paths of the write-back live in fixed buffers: it allocates nothing on
// its way to success.
struct Path {
  char Text[PATH_MAX];
};

void FolderOf(const char* path, Path& folder) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder.Text, ".");
  } else if (slash == path) {
    std::strcpy(folder.Text, "/");
  } else {
    size_t length = static_cast<size_t>(slash - path);
    std::memcpy(folder.Text, path, length);
    folder.Text[length] = '\0';
  }
}

// Writes a new file beside the target and renames it into place.
// Returns a failure with ErrorNumber AccessDenied and an empty Detail when the
// folder refuses a new file, so that the caller can fall back to in place.
IoResult ReplaceByRename(const char* target, const struct stat* old) {
  Path folder;
  FolderOf(target, folder);
  Path temporary;
  if (std::snprintf(temporary.Text, sizeof temporary.Text, "%s/.%s.new-XXXXXX", folder.Text,
                    UserFileName) >= static_cast<int>(sizeof temporary.Text))
    return HostFailure(ENAMETOOLONG, FileOperation::Open, place::WriteCreate,
                       std::string("could not name a new file in ") + folder.Text);
  int fd = mkostemp(temporary.Text, O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return Failure(error_number::AccessDenied, {}, "");
    if (errno == ENOENT)
      return Failure(error_number::PathNotFound, place::WriteCreate,
                     std::string("the folder ") + folder.Text + " no longer exists.");
    return HostFailure(errno, FileOperation::Open, place::WriteCreate,
                       std::string("could not create a new file in ") + folder.Text);
  }
  FileDescriptor file(fd);
  auto fail = [&](IoResult r) {
    unlink(temporary.Text);
    return r;
  };

  if (IoResult r = WriteRecords(file.Get(), UserFileName); r.Failed()) return fail(std::move(r));
  mode_t mode = 0666;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
    // Keeping the owner is best effort: only a privileged process may give a
    // file away.
    [[maybe_unused]] int ignored = fchown(file.Get(), old->st_uid, old->st_gid);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  if (fchmod(file.Get(), mode) != 0)
    return fail(
        HostFailure(errno, FileOperation::Write, place::WritePermissions,
                    "could not set the permissions of the new " + std::string(UserFileName)));
  if (fsync(file.Get()) != 0)
    return fail(HostFailure(errno, FileOperation::Sync, place::WriteSync,
                            "could not flush the new " + std::string(UserFileName)));
  if (file.Close() != 0)
    return fail(HostFailure(errno, FileOperation::Close, place::WriteClose,
                            "could not close the new " + std::string(UserFileName)));
  if (rename(temporary.Text, target) != 0)
    return fail(HostFailure(errno, FileOperation::Rename, place::WriteRename,
                            "could not put the new " + std::string(UserFileName) + " in place"));

  // The rename is only durable once the folder itself is flushed.
  int folderFd = open(folder.Text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    FileDescriptor folderFile(folderFd);
    if (fsync(folderFd) != 0 && errno != EINVAL)
      return HostFailure(errno, FileOperation::Sync, place::WriteSyncFolder,
                         std::string("could not flush the folder ") + folder.Text);
  }
  return {};
}

}  // namespace

IoResult LoadUserFile() {
  int fd = open(UserFileName, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT && CurrentFolderIsGone())
      return Failure(error_number::PathNotFound, place::LoadOpen,
                     "the current folder no longer exists, so " + std::string(UserFileName) +
                         " cannot be found.");
    if (err == ENOENT)
      return Failure(error_number::FileNotFound, place::LoadOpen,
                     std::string(UserFileName) + " was not found in the current folder.");
    return HostFailure(err, FileOperation::Open, place::LoadOpen,
                       "could not open " + std::string(UserFileName) + " for reading and writing");
  }
  FileDescriptor file(fd);

  struct stat info;
  if (fstat(file.Get(), &info) != 0)
    return HostFailure(errno, FileOperation::Query, place::LoadSize,
                       "could not get the size of " + std::string(UserFileName));
  if (!S_ISREG(info.st_mode))
    return Failure(error_number::AccessDenied, place::LoadOpen,
                   std::string(UserFileName) + " is not a regular file.");

  long long records = static_cast<long long>(info.st_size) / RecordSize;
  // Loading only the first records would drop the rest at the next write-back.
  if (records > MaxUsers)
    return Failure(error_number::TooManyRecords, place::LoadCount,
                   std::string(UserFileName) + " holds " + std::to_string(records) +
                       " records; this editor takes at most " + std::to_string(MaxUsers) + ".");
  RecordCount = static_cast<int16_t>(records);

  if (lseek(file.Get(), 0, SEEK_SET) < 0)
    return HostFailure(errno, FileOperation::Query, place::LoadSeek,
                       "could not rewind " + std::string(UserFileName));

  // One record is read before the count is looked at, so an empty file
  // fails here as a short read.
  int slot = 0;
  do {
    ++slot;
    ssize_t n = ReadFully(file.Get(), RecordBuffer.Bytes.data(), RecordSize);
    if (n < 0)
      return HostFailure(
          errno, FileOperation::Read, place::LoadRead,
          "could not read record " + std::to_string(slot) + " of " + std::string(UserFileName));
    if (n != RecordSize)
      return Failure(error_number::ShortRead, place::LoadRead,
                     std::string(UserFileName) + " ended inside record " + std::to_string(slot) +
                         (slot == 1 ? ": it holds no whole record." : "."));
    static_cast<UserFields&>(UserTable[slot]) = DecodeRecord(RecordBuffer);
    UserTable[slot].Deleted = 0;
  } while (slot < RecordCount);

  if (file.Close() != 0)
    return HostFailure(errno, FileOperation::Close, place::LoadClose,
                       "could not close " + std::string(UserFileName));
  return {};
}

IoResult WriteUserTable() {
  // Through a symbolic link the file it points to is replaced; the link stays.
  Path target;
  std::strcpy(target.Text, UserFileName);
  struct stat linkInfo;
  if (lstat(UserFileName, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
      realpath(UserFileName, target.Text) == nullptr)
    return HostFailure(errno, FileOperation::Open, place::WriteResolve,
                       "could not follow the link " + std::string(UserFileName));

  // Opening the old file for writing first keeps the rule that a file that
  // may not be written is refused, whatever the folder allows.
  struct stat old;
  bool exists = false;
  FileDescriptor oldFile(open(target.Text, O_WRONLY | O_CLOEXEC));
  if (oldFile.Get() >= 0) {
    if (fstat(oldFile.Get(), &old) != 0)
      return HostFailure(errno, FileOperation::Query, place::WriteOpen,
                         "could not query " + std::string(UserFileName));
    exists = true;
  } else if (errno != ENOENT) {
    return HostFailure(errno, FileOperation::Open, place::WriteOpen,
                       "could not open " + std::string(UserFileName) + " for writing");
  }

  IoResult result;
  if (exists && old.st_nlink > 1) {
    result = RewriteInPlace(oldFile.Get(), UserFileName);
  } else {
    result = ReplaceByRename(target.Text, exists ? &old : nullptr);
    if (result.ErrorNumber == error_number::AccessDenied && result.Detail.empty()) {
      if (!exists)
        return Failure(
            error_number::AccessDenied, place::WriteCreate,
            "the current folder does not allow creating " + std::string(UserFileName) + ".");
      result = RewriteInPlace(oldFile.Get(), UserFileName);
    }
  }
  if (result.Failed()) return result;
  if (oldFile.Get() >= 0 && oldFile.Close() != 0)
    return HostFailure(errno, FileOperation::Close, place::WriteClose,
                       "could not close " + std::string(UserFileName));
  Modified = false;
  return {};
}

// The file calls on POSIX systems: descriptors, the folder kept open and
// every name taken relative to it (openat, renameat, unlinkat), fcntl and
// flock locks together, and errno as the code. Every call is retried when a
// signal interrupts it, unless the program is stopping.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "signals/crash_cleanup.h"
#include "userfile/file_calls.h"
#include "userfile/file_identity_posix.h"
#include "userfile/path_words.h"
#include "userfile/retrying_posix.h"

namespace {

// A path made absolute with its links resolved (realpath), null with errno
// set if it cannot be. Made to its own length rather than in a PATH_MAX
// buffer on the stack, which the load would touch for a few bytes' use.
struct ResolvedPath {
  explicit ResolvedPath(const std::string& path) : Text(realpath(path.c_str(), nullptr)) {}
  ~ResolvedPath() { std::free(Text); }
  ResolvedPath(const ResolvedPath&) = delete;
  ResolvedPath& operator=(const ResolvedPath&) = delete;
  char* const Text;
};

long long Nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void FillStatus(const struct stat& info, FileStatus& status) {
  status.Device = info.st_dev;
  status.Index = info.st_ino;
  status.Size = info.st_size;
  status.ModTime = Nanoseconds(info.st_mtim);
  status.ChangeTime = Nanoseconds(info.st_ctim);
  status.Links = static_cast<unsigned>(info.st_nlink);
  status.Kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                : S_ISDIR(info.st_mode) ? FileKind::Folder
                                        : FileKind::Other;
  status.Mode = info.st_mode;
  status.Owner = info.st_uid;
  status.Group = info.st_gid;
}

int Fd(FileId file) {
  return static_cast<int>(file);
}

class PosixFileCalls final : public FileCalls {
 public:
  explicit PosixFileCalls(const StopControl& stop) : stop_(stop) {}

  int OpenAsNamed(const std::string& path, OpenFor access, FileId& file) override {
    int mode = access == OpenFor::Reading ? O_RDONLY : O_RDWR;
    int fd = Retrying(stop_,
                      [&] { return open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    file = fd;
    return fd >= 0 ? 0 : errno;
  }

  int ResolveFolder(const std::string& path, FileId, FolderRef& folder,
                    std::string& name) override {
    folder = {};
    const ResolvedPath resolvedPath(path);
    char* resolved = resolvedPath.Text;
    if (resolved == nullptr) return errno;
    char* slash = std::strrchr(resolved, '/');
    if (std::strlen(slash + 1) > NAME_MAX) return ENAMETOOLONG;
    name = slash + 1;
    if (slash == resolved)
      slash[1] = '\0';
    else
      *slash = '\0';
    return OpenFolder(resolved, folder);
  }

  int OpenFolderOf(const std::string& path, FolderRef& folder) override {
    folder = {};
    const ResolvedPath resolved(FolderAsGiven(path));
    if (resolved.Text == nullptr) return errno;
    return OpenFolder(resolved.Text, folder);
  }

  bool FolderIsGone(const std::string& path) override {
    struct stat folder;
    return stat(FolderAsGiven(path).c_str(), &folder) != 0 || folder.st_nlink == 0;
  }

  bool FolderStillThere(const FolderRef& folder) override {
    struct stat info;
    return folder.Id != NoFile &&
           Retrying(stop_, [&] { return fstat(Fd(folder.Id), &info); }) == 0 && info.st_nlink != 0;
  }

  void CloseFolder(FolderRef& folder) override {
    if (folder.Id != NoFile) close(Fd(folder.Id));
    folder = {};
  }

  int Status(FileId file, FileStatus& status) override {
    struct stat info;
    if (Retrying(stop_, [&] { return fstat(Fd(file), &info); }) != 0) return errno;
    FillStatus(info, status);
    return 0;
  }

  int StatusInFolder(const FolderRef& folder, const std::string& name,
                     FileStatus& status) override {
    struct stat info;
    if (Retrying(stop_, [&] {
          return fstatat(Fd(folder.Id), name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        }) != 0)
      return errno;
    FillStatus(info, status);
    return 0;
  }

  int OpenInFolder(const FolderRef& folder, const std::string& name, OpenFor access,
                   FileId& file) override {
    int mode = access == OpenFor::Reading ? O_RDONLY : O_RDWR;
    int fd = Retrying(stop_, [&] {
      return openat(Fd(folder.Id), name.c_str(),
                    mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    file = fd;
    if (fd >= 0) return 0;
    // A link put under the name is no file of ours.
    return errno == ELOOP ? ENOENT : errno;
  }

  int ReadAt(FileId file, uint8_t* into, size_t size, long long offset, size_t& moved) override {
    moved = 0;
    while (moved < size) {
      ssize_t n = Retrying(stop_, [&] {
        return pread(Fd(file), into + moved, size - moved, static_cast<off_t>(offset + moved));
      });
      if (n < 0) return errno;
      if (n == 0) break;
      moved += static_cast<size_t>(n);
    }
    return 0;
  }

  // A plain write at the position, as a file is usually written, so that
  // one write moves the whole table.
  int WriteAt(FileId file, const uint8_t* data, size_t size, long long offset,
              size_t& moved) override {
    moved = 0;
    if (Retrying(stop_, [&] { return lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET); }) < 0)
      return errno;
    while (moved < size) {
      ssize_t n = Retrying(stop_, [&] { return write(Fd(file), data + moved, size - moved); });
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      moved += static_cast<size_t>(n);
    }
    return 0;
  }

  int SetSize(FileId file, long long size) override {
    return Retrying(stop_, [&] { return ftruncate(Fd(file), static_cast<off_t>(size)); }) == 0
               ? 0
               : errno;
  }

  int Flush(FileId file) override {
    return Retrying(stop_, [&] { return fsync(Fd(file)); }) == 0 ? 0 : errno;
  }

  // An interrupted close has still closed the descriptor and counts as done.
  int Close(FileId file) override {
    if (close(Fd(file)) == 0 || errno == EINTR) return 0;
    return errno;
  }

  // Both kinds of lock that programs take: an fcntl lock (an open file
  // description lock where the kernel has them, a process lock otherwise)
  // and a flock lock. A lock of either kind held elsewhere is a lock held
  // elsewhere.
  LockResult TryLock(FileId file, LockKind kind) override {
    int fd = Fd(file);
    int err = TryFcntlLock(fd, kind);
    if (err == EINVAL && perOpenFile_) {
      // A kernel without open file description locks.
      perOpenFile_ = false;
      err = TryFcntlLock(fd, kind);
    }
    bool unsupported = err != 0 && err != EINTR && err != EAGAIN && err != EACCES;
    if (err == 0 || unsupported) {
      err = TryFlock(fd, kind);
      if (err == 0) return unsupported ? LockResult::Unsupported : LockResult::Taken;
      // Neither lock is held while waiting for the other, so that a program
      // that takes them in the other order is not held up by this one.
      if (!unsupported) UnlockFcntl(fd);
    }
    if (err == EINTR) return LockResult::Interrupted;
    return LockResult::HeldElsewhere;
  }

  void Unlock(FileId file) override {
    UnlockFcntl(Fd(file));
    flock(Fd(file), LOCK_UN);
  }

  int CreateExclusive(const FolderRef& folder, const std::string& name, bool,
                      FileId& file) override {
    int fd = Retrying(stop_, [&] {
      return openat(Fd(folder.Id), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    });
    file = fd;
    return fd >= 0 ? 0 : errno;
  }

  bool TakeIdentity(const FolderRef&, const std::string&, FileId old, const FileStatus& oldStatus,
                    const std::string&, FileId fresh) override {
    return CopyIdentity(stop_, Fd(old), oldStatus.Owner, oldStatus.Group, oldStatus.Mode,
                        Fd(fresh));
  }

  int TakeRememberedIdentity(FileId fresh, const FileStatus& remembered) override {
    Retrying(stop_, [&] { return fchown(Fd(fresh), remembered.Owner, remembered.Group); });
    return Retrying(stop_, [&] { return fchmod(Fd(fresh), remembered.Mode & 07777); }) == 0 ? 0
                                                                                            : errno;
  }

  // A new file as any program makes one: 0666 less the umask.
  int TakeNewFileAccess(FileId fresh) override {
    mode_t mask = umask(0);
    umask(mask);
    return Retrying(stop_, [&] { return fchmod(Fd(fresh), 0666 & ~mask); }) == 0 ? 0 : errno;
  }

  int TakeNoWiderAccess(FileId, const FileStatus& original, const FolderRef&, const std::string&,
                        FileId copy) override {
    return GiveNoWiderAccess(stop_, Fd(copy), original.Owner, original.Group, original.Mode);
  }

  int RenameOver(const FolderRef& folder, const std::string& from, const std::string& to) override {
    int at = Fd(folder.Id);
    return Retrying(stop_, [&] { return renameat(at, from.c_str(), at, to.c_str()); }) == 0 ? 0
                                                                                            : errno;
  }

  // An atomic rename that refuses to replace, or, where the file system
  // lacks it, a hard link, after which the source name is removed.
  int PlaceIfAbsent(const FolderRef& folder, const std::string& from,
                    const std::string& to) override {
    int at = Fd(folder.Id);
    if (Retrying(stop_, [&] {
          return renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE);
        }) == 0)
      return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (Retrying(stop_, [&] { return linkat(at, from.c_str(), at, to.c_str(), 0); }) != 0)
      return errno;
    Retrying(stop_, [&] { return unlinkat(at, from.c_str(), 0); });
    return 0;
  }

  int Remove(const FolderRef& folder, const std::string& name) override {
    return Retrying(stop_, [&] { return unlinkat(Fd(folder.Id), name.c_str(), 0); }) == 0 ? 0
                                                                                          : errno;
  }

  // A folder opened only to find names in (O_PATH) cannot be listed.
  int ListNames(const FolderRef& folder, const std::string& prefix,
                std::vector<std::string>& names) override {
    int fd = Retrying(
        stop_, [&] { return openat(Fd(folder.Id), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    // Read a block of entries at a time with getdents64, where readdir
    // would take a 32 KiB buffer from the heap for the few names a folder
    // of the game's holds; its first page would stay the editor's.
    alignas(struct dirent64) char block[1024];
    int err = 0;
    for (;;) {
      ssize_t n = Retrying(stop_, [&] { return getdents64(fd, block, sizeof block); });
      if (n < 0) err = errno;
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
          names.push_back(entry->d_name);
        at += entry->d_reclen;
      }
    }
    close(fd);
    return err;
  }

  // The rename is only durable once the folder itself is flushed; a folder
  // opened only to find names in cannot be, and some file systems flush no
  // folders.
  int FlushFolder(const FolderRef& folder) override {
    if (!folder.Flushable) return 0;
    int rc = Retrying(stop_, [&] { return fsync(Fd(folder.Id)); });
    if (rc != 0 && errno != EINVAL) return errno;
    return 0;
  }

  // $XDG_RUNTIME_DIR, the runtime folder the system makes for the user
  // (where a session without the variable, cron's or su's, still finds
  // what the user's other sessions left there), $TMPDIR, /tmp and $HOME.
  bool OpenOtherFolder(int index, FolderRef& folder) override {
    char runtime[64];
    std::snprintf(runtime, sizeof runtime, "/run/user/%u", static_cast<unsigned>(getuid()));
    const char* runtimeVariable = std::getenv("XDG_RUNTIME_DIR");
    const char* where = nullptr;
    switch (index) {
      case 0:
        where = runtimeVariable;
        break;
      case 1:
        if (runtimeVariable == nullptr || std::strcmp(runtimeVariable, runtime) != 0)
          where = runtime;
        break;
      case 2:
        where = std::getenv("TMPDIR");
        break;
      case 3:
        where = "/tmp";
        break;
      case 4:
        where = std::getenv("HOME");
        break;
      default:
        break;
    }
    if (where == nullptr || where[0] != '/') return false;
    int fd = Retrying(stop_, [&] { return open(where, O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return false;
    folder.Id = fd;
    folder.Path = where;
    return true;
  }

  void Pause(int ms) override {
    struct timespec step = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&step, nullptr);
  }

  uint64_t Unpredictable() override {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value)
      value = static_cast<uint64_t>(getpid()) * 2654435761u + static_cast<uint64_t>(Now());
    return value;
  }

  long long Now() override {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
  }

  void NoteHiddenFile(const FolderRef& folder, const std::string& name) override {
    ::NoteHiddenFile(Fd(folder.Id), name.c_str());
  }
  void ForgetHiddenFile() override { ::ForgetHiddenFile(); }

  bool Interrupted(int code) override { return code == EINTR && stop_.StopRequested(); }
  bool Missing(int code) override { return code == ENOENT; }
  bool Exists(int code) override { return code == EEXIST; }
  bool HeldElsewhere(int code) override { return code == EAGAIN || code == EWOULDBLOCK; }
  bool Refused(int code) override { return code == EACCES || code == EPERM; }
  bool ReadOnlyPlace(int code) override { return code == EROFS; }
  int HeldCode() override { return EAGAIN; }
  const char* HoldingWays() override { return "a lease or a mandatory lock"; }
  int NoSpaceCode() override { return ENOSPC; }
  int ErrorNumber(int code, FileOperation operation) override {
    return ErrorNumberForErrno(code, operation);
  }
  std::string Words(int code) override { return std::strerror(code); }
  bool SameName(const std::string& a, const std::string& b) override { return a == b; }
  std::string PathInWords(const FolderRef& folder, const std::string& name) override {
    return folder.Path + "/" + name;
  }
  size_t NameMax() override { return NAME_MAX; }

 private:
  // Opened for reading where it may be, so that fsync works on it; opened
  // only to find names in (O_PATH) where the folder may not be read.
  int OpenFolder(const char* path, FolderRef& folder) {
    int fd = Retrying(stop_, [&] { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
      fd = Retrying(stop_, [&] { return open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); });
    folder.Path = path;
    if (fd < 0) return errno;
    folder.Id = fd;
    folder.Flushable = readable;
    return 0;
  }

  int TryFcntlLock(int fd, LockKind kind) {
    struct flock lock {};
    lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    int rc =
        Retrying(stop_, [&] { return fcntl(fd, perOpenFile_ ? F_OFD_SETLK : F_SETLK, &lock); });
    return rc == 0 ? 0 : errno;
  }

  void UnlockFcntl(int fd) {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, perOpenFile_ ? F_OFD_SETLK : F_SETLK, &lock);
  }

  // One attempt at the flock lock. A file system without flock locks counts
  // as taken.
  int TryFlock(int fd, LockKind kind) {
    int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (Retrying(stop_, [&] { return flock(fd, operation); }) == 0) return 0;
    int err = errno;
    if (err == EWOULDBLOCK || err == EINTR) return err;
    return 0;
  }

  const StopControl& stop_;
  bool perOpenFile_ = true;
};

}  // namespace

std::unique_ptr<FileCalls> MakeSystemFileCalls(const StopControl& stop) {
  return std::make_unique<PosixFileCalls>(stop);
}

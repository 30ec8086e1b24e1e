// Interrupt-safe host calls and whole-file locks for the file layer.
#include "userfile/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ssize_t ReadFully(const StopControl& stop, int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = Retrying(stop, [&] { return read(fd, data + done, size - done); });
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t WriteFully(const StopControl& stop, int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = Retrying(stop, [&] { return write(fd, data + done, size - done); });
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

int FileDescriptor::Close() {
  int rc = close(fd_);
  fd_ = -1;
  if (rc != 0 && errno == EINTR) return 0;
  return rc;
}

bool PauseForLock(const StopControl& stop) {
  if (stop.StopRequestedNow()) return false;
  struct timespec step = {0, LockStepMs * 1000000L};
  nanosleep(&step, nullptr);
  return !stop.StopRequestedNow();
}

std::string HeldElsewhereSentence(const std::string& path) {
  return path + " is held by another program (a lease or a mandatory lock), so it could not " +
         "be opened: " + std::strerror(EAGAIN) + ".";
}

namespace {

// One attempt at the fcntl lock: 0 taken, else the errno of the refusal.
int TryLock(const StopControl& stop, int fd, LockKind kind, bool perOpenFile) {
  struct flock lock {};
  lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  int rc = Retrying(stop, [&] { return fcntl(fd, perOpenFile ? F_OFD_SETLK : F_SETLK, &lock); });
  return rc == 0 ? 0 : errno;
}

void Unlock(int fd, bool perOpenFile) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, perOpenFile ? F_OFD_SETLK : F_SETLK, &lock);
}

// One attempt at the flock lock, as TryLock. A file system without flock
// locks counts as taken.
int TryFlock(const StopControl& stop, int fd, LockKind kind) {
  int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  if (Retrying(stop, [&] { return flock(fd, operation); }) == 0) return 0;
  int err = errno;
  if (err == EWOULDBLOCK || err == EINTR) return err;
  return 0;
}

}  // namespace

LockResult LockWholeFile(const StopControl& stop, int fd, LockKind kind, int waitMs) {
  bool perOpenFile = true;
  for (int waited = 0;; waited += LockStepMs) {
    int err = TryLock(stop, fd, kind, perOpenFile);
    if (err == EINVAL && perOpenFile) {
      // A kernel without open file description locks.
      perOpenFile = false;
      err = TryLock(stop, fd, kind, perOpenFile);
    }
    bool unsupported = err != 0 && err != EINTR && err != EAGAIN && err != EACCES;
    if (err == 0 || unsupported) {
      err = TryFlock(stop, fd, kind);
      if (err == 0) return unsupported ? LockResult::Unsupported : LockResult::Taken;
      // Neither lock is held while waiting for the other, so that a program
      // that takes them in the other order is not held up by this one.
      if (!unsupported) Unlock(fd, perOpenFile);
    }
    if (err == EINTR) return LockResult::Interrupted;
    if (waited >= waitMs) return LockResult::HeldElsewhere;
    if (!PauseForLock(stop)) return LockResult::Interrupted;
  }
}

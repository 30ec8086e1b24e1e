// Interrupt-safe host calls and whole-file locks for the file layer.
#include "userfile/system_calls.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

// One attempt: 0 taken, else the errno of the refusal.
int TryLock(const StopControl& stop, int fd, LockKind kind, bool perOpenFile) {
  struct flock lock {};
  lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  int rc = Retrying(stop, [&] { return fcntl(fd, perOpenFile ? F_OFD_SETLK : F_SETLK, &lock); });
  return rc == 0 ? 0 : errno;
}

}  // namespace

LockResult LockWholeFile(const StopControl& stop, int fd, LockKind kind, int waitMs) {
  constexpr int StepMs = 50;
  bool perOpenFile = true;
  for (int waited = 0;; waited += StepMs) {
    int err = TryLock(stop, fd, kind, perOpenFile);
    if (err == EINVAL && perOpenFile) {
      // A kernel without open file description locks.
      perOpenFile = false;
      err = TryLock(stop, fd, kind, perOpenFile);
    }
    if (err == 0) return LockResult::Taken;
    if (err == EINTR) return LockResult::Interrupted;
    if (err != EAGAIN && err != EACCES) return LockResult::Unsupported;
    if (waited >= waitMs) return LockResult::HeldElsewhere;
    if (stop.StopRequested()) return LockResult::Interrupted;
    struct timespec step = {0, StepMs * 1000000L};
    nanosleep(&step, nullptr);
    if (stop.StopRequested()) return LockResult::Interrupted;
  }
}

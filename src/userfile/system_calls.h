// The host calls of the file layer, each retried when a signal interrupts
// it, and the stop control through which the program's stop flag lets a long
// load or write-back end early. Nothing here knows the terminal.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "userfile/file_lock.h"
#include "userfile/stop_control.h"

// Runs a host call again as long as a signal interrupts it, unless the
// program asked to stop: then the call's EINTR is handed back.
template <typename Call>
auto Retrying(const StopControl& stop, Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR || stop.StopRequested()) return result;
  }
}

// read() and write() until the whole block is moved, the file ends, or an
// error. The count moved so far, or -1 if nothing could be moved.
ssize_t ReadFully(const StopControl& stop, int fd, uint8_t* data, size_t size);
ssize_t WriteFully(const StopControl& stop, int fd, const uint8_t* data, size_t size);

// Closes a descriptor on every way out of a scope unless closed first.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  void Reset(int fd);
  // Closes now and reports the result as close() does; an interrupted close
  // has still closed the descriptor and counts as done.
  int Close();

 private:
  int fd_;
};

// The sentence for a file that another program holds so that it cannot even
// be opened (a lease, or a mandatory lock: the open fails with EAGAIN).
std::string HeldElsewhereSentence(const std::string& path);

// Whole-file advisory locks of both kinds that programs take: an fcntl lock
// (an open file description lock where the kernel has them, a process lock
// otherwise) and a flock lock. A lock of either kind held elsewhere is a
// lock held elsewhere. Tries once; with waitMs above 0, tries again every
// few milliseconds until the time is up, or until the program asks to stop.
LockResult LockWholeFile(const StopControl& stop, int fd, LockKind kind, int waitMs);

// The import file on POSIX systems: open(2) without waiting for a FIFO's
// writer, then reads that wait.
#include <fcntl.h>

#include "editor/import_file.h"

int OpenImportFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Opened without waiting for a FIFO's writer; read with waiting, so that a
  // pipe (jq ... | usredit --import=-, or <(...)) is read to its end.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

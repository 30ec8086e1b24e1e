// Standard output and the three standard descriptors, for main and the modes
// without a terminal.
#include "editor/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/exit_status.h"
#include "editor/sentences.h"

void GuardStandardStreams(bool ignoreBrokenPipe) {
  const int flags[] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is fd.
    int opened = open("/dev/null", flags[fd]);
    if (opened >= 0 && opened != fd) close(opened);
  }
  if (ignoreBrokenPipe) std::signal(SIGPIPE, SIG_IGN);
}

int WriteStandardOutput(std::string_view text) {
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return exit_status::Success;
  // Whatever is still buffered is dropped, so that nothing tries again at exit.
  int error = errno != 0 ? errno : EIO;
  Say(std::string("could not write to standard output: ") + std::strerror(error) + ".");
  return exit_status::OutputFailed;
}

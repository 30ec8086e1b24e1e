// The standard streams on POSIX systems: descriptors 0 to 2 and SIGPIPE.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "editor/standard_streams.h"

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

bool WriteStreamText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool StreamIsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

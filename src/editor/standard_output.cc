// Standard output for the modes without a terminal, over the system's
// standard streams (editor/standard_streams.h).
#include "editor/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/exit_status.h"
#include "editor/sentences.h"
#include "editor/standard_streams.h"

int WriteStandardOutput(std::string_view text) {
  errno = 0;
  bool written = WriteStreamText(stdout, text);
  if (std::fflush(stdout) == 0 && written) return exit_status::Success;
  // Whatever is still buffered is dropped, so that nothing tries again at exit.
  int error = errno != 0 ? errno : EIO;
  Say(std::string("could not write to standard output: ") + std::strerror(error) + ".");
  return exit_status::OutputFailed;
}

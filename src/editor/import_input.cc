// The reading of the import file: a read interrupted by a signal is made
// again unless the program was asked to stop.
#include "editor/import_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "editor/command_line.h"
#include "editor/import_file.h"
#include "editor/sentences.h"

namespace {

// No import of 500 records comes near this; it keeps a wrong PATH (a
// device, a huge file) from being read without end.
constexpr size_t MaxImportBytes = 16 * 1024 * 1024;

}  // namespace

ImportInput::ImportInput(const char* path, std::string name, const StopFlag& stop)
    : path_(path),
      stop_(stop),
      name_(std::move(name)),
      standardInput_(std::strcmp(path, StandardInputPath) == 0) {}

ImportInput::~ImportInput() {
  if (!standardInput_ && fd_ >= 0) close(fd_);
}

bool ImportInput::Open() {
  fd_ = standardInput_ ? STDIN_FILENO : OpenImportFile(path_);
  if (fd_ < 0) {
    Say("could not open " + name_ + ": " + std::strerror(errno) + ".");
    return false;
  }
  return true;
}

void ImportInput::Stop(Ending ending) {
  stopped_ = true;
  ending_ = ending;
  if (!standardInput_ && fd_ >= 0) close(fd_);
  fd_ = -1;
}

size_t ImportInput::Read(char* into, size_t room) {
  while (!stopped_) {
    ssize_t n = read(fd_, into, room);
    // The stop is looked at after every read, not only after one it cut
    // short: a signal handled as the read returned (the input's end behind
    // it, say) still ends the import as a stop.
    if (stop_) {
      Stop(Ending::Interrupted);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Say("could not read " + name_ + ": " + std::strerror(errno) + ".");
      Stop(Ending::Failed);
      continue;
    }
    if (n == 0) {
      Stop(Ending::End);
      continue;
    }
    total_ += static_cast<size_t>(n);
    if (total_ > MaxImportBytes) {
      Say(name_ + " is larger than " + std::to_string(MaxImportBytes / (1024 * 1024)) +
          " MiB, far more than 500 records.");
      Stop(Ending::Failed);
      continue;
    }
    return static_cast<size_t>(n);
  }
  return 0;
}

// The import file, or standard input for "-", read a block at a time for
// the import's readers (transfer/import_text.h), so that no more of it is
// held than a block. The reading stops at the file's end, at a read that
// fails, at a break, and once the file has proved larger than the import
// takes; each of these but the end is said on standard error as it happens.
#pragma once

#include <cstddef>
#include <string>

#include "signals/stop_flag.h"

class ImportInput {
 public:
  enum class Ending { End, Failed, Interrupted };

  // name: the file as sentences name it. stop: once set, the reading ends
  // as Interrupted, even after a read that the input's end answered.
  ImportInput(const char* path, std::string name, const StopFlag& stop);
  // Closes the file; standard input stays open, as it was given.
  ~ImportInput();
  ImportInput(const ImportInput&) = delete;
  ImportInput& operator=(const ImportInput&) = delete;

  // Opens the file; false, and why on standard error, when it cannot.
  bool Open();
  // Reads up to room bytes into into: how many, 0 once the reading has
  // stopped.
  size_t Read(char* into, size_t room);
  // Why the reading stopped.
  Ending HowItEnded() const { return ending_; }

 private:
  void Stop(Ending ending);

  const char* path_;
  const StopFlag& stop_;
  std::string name_;
  bool standardInput_;
  int fd_ = -1;
  size_t total_ = 0;  // bytes read so far
  bool stopped_ = false;
  Ending ending_ = Ending::End;
};

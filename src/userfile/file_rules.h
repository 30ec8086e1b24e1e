// What the load, the write-back and the repair all do over the file calls:
// a file that closes itself, a failed call as the operator's sentence, the
// pause of every wait, the lock taken with its wait, and a whole file read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "userfile/check_places.h"
#include "userfile/file_calls.h"
#include "userfile/file_lock.h"
#include "userfile/host_failure.h"
#include "userfile/io_result.h"
#include "userfile/stop_control.h"

// An open file of the calls, closed on every way out of a scope unless
// closed first.
class OpenedFile {
 public:
  explicit OpenedFile(FileCalls& calls) : calls_(calls) {}
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile() { Reset(); }
  FileId Get() const { return id_; }
  bool Open() const { return id_ != NoFile; }
  // The slot that an open call fills in.
  FileId& Slot() {
    Reset();
    return id_;
  }
  void Reset() {
    if (id_ != NoFile) calls_.Close(id_);
    id_ = NoFile;
  }
  // Closes now: 0, or the code of the close.
  int Close() {
    int code = calls_.Close(id_);
    id_ = NoFile;
    return code;
  }

 private:
  FileCalls& calls_;
  FileId id_ = NoFile;
};

// A folder of the calls, closed on every way out of a scope.
class OpenedFolder {
 public:
  explicit OpenedFolder(FileCalls& calls) : calls_(calls) {}
  OpenedFolder(const OpenedFolder&) = delete;
  OpenedFolder& operator=(const OpenedFolder&) = delete;
  ~OpenedFolder() { calls_.CloseFolder(Folder); }
  FolderRef Folder;

 private:
  FileCalls& calls_;
};

// A call that failed with code: the sentence is what could not be done,
// then the system's own words for the code.
inline IoResult SystemFailure(FileCalls& calls, int code, FileOperation operation, CheckPlace where,
                              const std::string& what) {
  return Failure(calls.ErrorNumber(code, operation), where, what + ": " + calls.Words(code) + ".");
}

// The sentence for a file that another program holds so that it cannot even
// be opened.
std::string HeldElsewhereSentence(FileCalls& calls, const std::string& path, int code);

// Pauses one LockStepMs; false if the program asked to stop meanwhile.
bool PauseForLock(FileCalls& calls, const StopControl& stop);

// Takes the lock; with waitMs above 0, tries again every LockStepMs until
// the time is up, or until the program asks to stop.
LockResult LockWholeFile(FileCalls& calls, const StopControl& stop, FileId file, LockKind kind,
                         int waitMs);

// Reads from the start until the file ends or the room is full: 0 and the
// count, or the code.
int ReadWhole(FileCalls& calls, FileId file, uint8_t* into, size_t room, size_t& count);

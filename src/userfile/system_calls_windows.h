// The Windows calls of the file layer: handles opened by name without
// following reparse points, the identity and size of an open file, reads
// and writes at an offset, and whole-file locks. Nothing here knows the
// terminal.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "userfile/file_lock.h"
#include "userfile/stop_control.h"

// Closes a handle on every way out of a scope unless closed first.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  HANDLE Get() const { return handle_; }
  bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE);
  // Closes now; false and GetLastError on failure.
  bool Close();

 private:
  HANDLE handle_;
};

// What GetFileInformationByHandle tells of an open file.
struct FileInfo {
  DWORD Volume = 0;
  uint64_t Index = 0;
  long long Size = 0;
  uint64_t LastWrite = 0;  // 100 ns steps since 1601
  DWORD Attributes = 0;
  DWORD Links = 0;

  bool SameFile(const FileInfo& other) const {
    return Volume == other.Volume && Index == other.Index;
  }
  // Neither a folder nor a reparse point (a link, a junction).
  bool Regular() const {
    return (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  }
};

// False and GetLastError on failure.
bool QueryFile(HANDLE handle, FileInfo& info);

enum class Access { ReadWrite, ReadOnly, Identity };

// Opens the existing file the path names, sharing read, write and delete
// with other programs, and never through a reparse point: a link is opened
// itself. Identity opens a folder too, only to query it.
HANDLE OpenByName(const std::wstring& path, Access access);

// Opens the name with Identity access and queries it; false if there is
// nothing to open under the name.
bool QueryByName(const std::wstring& path, FileInfo& info);

// Whether the open's code means another program holds the file so that it
// cannot be opened (it opened the file without sharing, or locked it).
bool HeldElsewhere(DWORD code);

// Reads from offset on until the file ends or the room is full: the count,
// or -1 and GetLastError.
long long ReadAt(HANDLE handle, uint8_t* into, size_t room, long long offset);
// Writes the whole block at offset: the count written (less than size only
// with GetLastError set).
size_t WriteAt(HANDLE handle, const uint8_t* data, size_t size, long long offset);
// Cuts or extends the file to size; false and GetLastError on failure.
bool SetFileSize(HANDLE handle, long long size);

// Sleeps in steps for a lock or a file held elsewhere: see PauseForLock.

// A LockFileEx lock on the whole file, however far it grows. Tries once;
// with waitMs above 0, tries again every LockStepMs until the time is up,
// or until the program asks to stop. Windows locks are mandatory: a reader
// or writer elsewhere is refused while it is held, so it is held only as
// long as a load or a write-back runs.
LockResult LockWholeFile(const StopControl& stop, HANDLE handle, LockKind kind, int waitMs);
void UnlockWholeFile(HANDLE handle);

// The sentence for a file that another program holds so that it cannot
// even be opened.
std::string HeldElsewhereSentence(const std::string& path, DWORD code);

// The file calls that the load, the write-back and the repair are written
// over: one small table of what a system can do to files and folders, filled
// once for POSIX systems (file_calls_posix.cc) and once for Windows
// (file_calls_windows.cc), and wrapped by the tests in one that fails the
// N-th call. The rules (what is checked, when a strategy is refused, every
// sentence) live above it and know nothing of descriptors or handles.
//
// Conventions: a call returns 0 or the system's own error code (errno, or
// GetLastError), which only this table interprets: its predicates say what a
// code means and ErrorNumber and Words turn it into the report. A call that a
// signal interrupts is tried again unless the program is stopping; it then
// fails with a code for which Interrupted is true. Names are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "userfile/error_numbers.h"
#include "userfile/file_lock.h"
#include "userfile/stop_control.h"

// An open file or folder of the system: a descriptor or a handle. -1 is
// none on both systems.
using FileId = intptr_t;
constexpr FileId NoFile = -1;

enum class FileKind { Regular, Folder, Other };

// What the system tells of a file. Times are nanoseconds since 1970 by the
// file system's clock; where a system keeps one time, both are that time.
struct FileStatus {
  uint64_t Device = 0;
  uint64_t Index = 0;
  long long Size = 0;
  long long ModTime = 0;
  long long ChangeTime = 0;
  unsigned Links = 0;
  FileKind Kind = FileKind::Other;
  // POSIX only; zero elsewhere.
  unsigned Mode = 0;
  unsigned Owner = 0;
  unsigned Group = 0;

  bool SameFile(const FileStatus& other) const {
    return Device == other.Device && Index == other.Index;
  }
  // The same file, of the same size and times.
  bool SameState(const FileStatus& other) const {
    return SameFile(other) && Size == other.Size && ModTime == other.ModTime &&
           ChangeTime == other.ChangeTime;
  }
};

// A folder as the system resolved it: an open descriptor where the system
// works by one (POSIX), and its full path, for sentences and for the
// systems that work by path (Windows, where it has the \\?\ form).
struct FolderRef {
  FileId Id = NoFile;
  std::string Path;
  bool Flushable = false;  // the system can make its names durable
  bool Known() const { return !Path.empty(); }
};

enum class OpenFor { Reading, ReadingAndWriting };

// Where a copy of the user's own may go when the file's folder takes no new
// file: the user's runtime, temporary and home folders, in that order.
constexpr int OtherFolderCount = 5;

class FileCalls {
 public:
  virtual ~FileCalls() = default;

  // Opens the file the path names as the operator gave it, never creating
  // it and never blocking on it. Fails with NotARegularFile where the name
  // holds what the system refuses to open as a file without saying so (a
  // folder that Windows calls access denied, a console device).
  virtual int OpenAsNamed(const std::string& path, OpenFor access, FileId& file) = 0;
  // The folder that holds the open file as the system resolves the path
  // (through links), opened, and the file's name there.
  virtual int ResolveFolder(const std::string& path, FileId opened, FolderRef& folder,
                            std::string& name) = 0;
  // The folder the path names, for a file that is not there yet.
  virtual int OpenFolderOf(const std::string& path, FolderRef& folder) = 0;
  // Whether a folder the path names is gone (for a missing file's sentence).
  virtual bool FolderIsGone(const std::string& path) = 0;
  // Whether the resolved folder is still there.
  virtual bool FolderStillThere(const FolderRef& folder) = 0;
  virtual void CloseFolder(FolderRef& folder) = 0;

  // The status of an open file, or of what the name in the folder holds,
  // never following a link.
  virtual int Status(FileId file, FileStatus& status) = 0;
  virtual int StatusInFolder(const FolderRef& folder, const std::string& name,
                             FileStatus& status) = 0;
  // Opens the regular file under the name, never through a link and never
  // blocking on it.
  virtual int OpenInFolder(const FolderRef& folder, const std::string& name, OpenFor access,
                           FileId& file) = 0;

  // Moves bytes at an offset until all are moved, the file ends, or an
  // error: moved says how many.
  virtual int ReadAt(FileId file, uint8_t* into, size_t size, long long offset, size_t& moved) = 0;
  virtual int WriteAt(FileId file, const uint8_t* data, size_t size, long long offset,
                      size_t& moved) = 0;
  virtual int SetSize(FileId file, long long size) = 0;
  virtual int Flush(FileId file) = 0;
  virtual int Close(FileId file) = 0;

  // One try for a whole-file lock, however far the file grows; Unlock lets
  // it go (closing the file lets it go too).
  virtual LockResult TryLock(FileId file, LockKind kind) = 0;
  virtual void Unlock(FileId file) = 0;

  // Creates a new file under the name in the folder, exclusively, and opens
  // it for reading and writing. On POSIX systems only the user may use it
  // (0600) until it takes another identity; onlyTheUser: so too where files
  // take the folder's access list (Windows), for a copy of the user's own
  // (a journal, a rescue copy) that no other user may read.
  virtual int CreateExclusive(const FolderRef& folder, const std::string& name, bool onlyTheUser,
                              FileId& file) = 0;
  // Gives the new file the old one's identity (owner, group, mode, access
  // list, attributes): false when it cannot be the same file to its users,
  // and must not take the old one's place.
  virtual bool TakeIdentity(const FolderRef& folder, const std::string& oldName, FileId old,
                            const FileStatus& oldStatus, const std::string& newName,
                            FileId fresh) = 0;
  // Gives a new file the owner and mode remembered from the load, for when
  // nothing regular stands under the name any more.
  virtual int TakeRememberedIdentity(FileId fresh, const FileStatus& remembered) = 0;
  // Gives a new file the access that any program's new file gets.
  virtual int TakeNewFileAccess(FileId fresh) = 0;
  // Gives a copy no wider access than the file it copies has now.
  virtual int TakeNoWiderAccess(FileId original, const FileStatus& originalStatus,
                                const FolderRef& folder, const std::string& copyName,
                                FileId copy) = 0;

  // Renames within the folder, replacing what the target name holds (never
  // writing through it).
  virtual int RenameOver(const FolderRef& folder, const std::string& from,
                         const std::string& to) = 0;
  // Puts the file under the target name only if that name holds nothing;
  // the source name is gone afterwards either way it succeeds.
  virtual int PlaceIfAbsent(const FolderRef& folder, const std::string& from,
                            const std::string& to) = 0;
  virtual int Remove(const FolderRef& folder, const std::string& name) = 0;
  // The names in the folder that start with prefix.
  virtual int ListNames(const FolderRef& folder, const std::string& prefix,
                        std::vector<std::string>& names) = 0;
  // Makes the folder's names durable; 0 where the system has no such flush.
  virtual int FlushFolder(const FolderRef& folder) = 0;
  // Opens the index-th (0 to OtherFolderCount - 1) of the user's own
  // folders; false where there is none.
  virtual bool OpenOtherFolder(int index, FolderRef& folder) = 0;

  virtual void Pause(int ms) = 0;
  // A value no other run is likely to see, for the hidden files' names.
  virtual uint64_t Unpredictable() = 0;
  // Nanoseconds since 1970, as the file times count them.
  virtual long long Now() = 0;

  // A crash removes this hidden file, until it is forgotten.
  virtual void NoteHiddenFile(const FolderRef& folder, const std::string& name) = 0;
  virtual void ForgetHiddenFile() = 0;

  // What a code means.
  virtual bool Interrupted(int code) = 0;    // the program's stop interrupted the call
  virtual bool Missing(int code) = 0;        // nothing under the name
  virtual bool Exists(int code) = 0;         // the name is taken
  virtual bool HeldElsewhere(int code) = 0;  // another program holds it so it cannot be opened
  virtual bool Refused(int code) = 0;        // not allowed here, though the folder is there
  virtual bool ReadOnlyPlace(int code) = 0;  // a folder that takes no new file at all
  // The code for a file held elsewhere, and how the system holds one.
  virtual int HeldCode() = 0;
  virtual const char* HoldingWays() = 0;
  // The code for a write that stored fewer bytes without saying why.
  virtual int NoSpaceCode() = 0;
  // The run-time error number and the system's words for a code.
  virtual int ErrorNumber(int code, FileOperation operation) = 0;
  virtual std::string Words(int code) = 0;
  // Whether two names in a folder name the same file (Windows ignores case).
  virtual bool SameName(const std::string& a, const std::string& b) = 0;
  // A name in a folder as sentences name it.
  virtual std::string PathInWords(const FolderRef& folder, const std::string& name) = 0;
  // The most bytes a name in a folder may hold.
  virtual size_t NameMax() = 0;

  // See OpenAsNamed.
  static constexpr int NotARegularFile = -2;
};

// The system's own calls. stop: its StopRequested ends the retries of an
// interrupted call; it must outlive the calls.
std::unique_ptr<FileCalls> MakeSystemFileCalls(const StopControl& stop);

// Makes the file calls for a UserFile; tests hand in one that fails on
// purpose. Empty: the system's own.
using FileCallsMaker = std::function<std::unique_ptr<FileCalls>(const StopControl& stop)>;

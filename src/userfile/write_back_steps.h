// The steps a write-back is made of, for the files that hold it: the check
// before writing (write_back_check.cc), the pieces the strategies share
// (write_back_steps.cc), the strategies themselves (write_by_rename.cc,
// write_in_place.cc) and the backup copy (write_backup_copy.cc).
// WriteUserTable (write_back.cc) chooses between them.
//
// Each step hands back a StepResult (write_step.h).
#pragma once

#include <limits.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "userfile/error_numbers.h"
#include "userfile/host_failure.h"
#include "userfile/io_result.h"
#include "userfile/system_calls.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"
#include "userfile/user_table.h"
#include "userfile/write_step.h"

// A host call failed with err: Interrupted if that was the program's stop,
// else Failed with err in the sentence.
inline StepResult StepFailedOrStopped(const StopControl& stop, int err, FileOperation operation,
                                      CheckPlace where, const std::string& what) {
  if (stop.Interrupted(err)) return {Step::Interrupted, {}};
  return StepFailed(HostFailure(err, operation, where, what));
}

// Checks what the name holds now before anything is written: opens it if it
// is a regular file (old), takes the write-back's lock on it and, unless the
// mode says overwrite anyway, compares it with the remembered file. now: the
// file's status as opened. Empty when the write-back may go on; else how it
// ends.
std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  FileDescriptor& old, struct stat& now);

// A hidden file of our own beside the user file, or in another folder.
// Remove() unlinks it unless it was renamed into place (Name cleared).
class HiddenFile {
 public:
  explicit HiddenFile(const StopControl& stop) : stop_(stop) {}
  ~HiddenFile();
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;

  // Creates "<prefix><baseName><suffix>XXXXXX" in the folder, exclusively,
  // and opens it; -1 and errno on failure.
  int Create(int folder, const char* folderPath, const char* prefix, const char* baseName,
             const char* suffix);
  void Remove();
  // A crash removes it too, until Remove or Keep.
  void RemoveOnCrash();
  // It has become a file to keep (renamed into place, or a copy the
  // operator needs): Remove no longer removes it.
  void Keep();

  int Folder = -1;
  char Name[NAME_MAX + 1] = "";
  char Path[PATH_MAX] = "";  // for sentences
  FileDescriptor File;

 private:
  const StopControl& stop_;
  bool noted_ = false;
};

// Copies every byte from one file to the other, from the start, through
// state.OnDisk, and cuts the target to that length. -1 and errno on failure.
int CopyFile(UserFile::State& state, int from, int to);

// Encodes the unmarked slots, in slot order, into state.Written, each
// through a record of its own that starts from the slot's loaded bytes: the
// file's bytes as the write-back writes them. Their count.
size_t EncodeTable(UserFile::State& state, const UserTable& table);

// Writes the table as EncodeTable has it, in one write.
StepResult WriteRecords(UserFile::State& state, const UserTable& table, int fd);

// After a failed write-back: writes the table, as the write-back would have
// written it, to a flushed user file of its own, beside the file or else in
// the user's runtime, temporary or home folder. The sentence that names it,
// or says that no copy could be made.
std::string KeepRescueCopy(UserFile::State& state, const UserTable& table);

// Writes a new file beside the old one and renames it into place. old: the
// status of the regular file the name holds, or null when it holds none.
// Refused when the folder takes no new file, the rename is not allowed, or
// the new file cannot be given the old one's identity: then nothing has
// changed. written: the new file's status.
StepResult ReplaceByRename(UserFile::State& state, const UserTable& table, int oldFd,
                           const struct stat* old, struct stat& written);

// Overwrites the old file through its descriptor and cuts it to length,
// after a flushed recovery copy; a failure part-way puts the old bytes back.
StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, int fd,
                          struct stat& written);

// Copies the old file, as the name holds it now, to a hidden file and
// renames that over the backup's name: an older backup, or a link put in
// its place, is replaced, never written through. now: the old file's status.
StepResult KeepBackupCopy(UserFile::State& state, int oldFd, const struct stat& now);

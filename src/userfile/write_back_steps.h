// The steps a write-back is made of, for the files that hold it: the check
// before writing (write_back_check.cc), the pieces the strategies share
// (write_back_steps.cc), the strategies themselves (write_by_rename.cc,
// write_in_place.cc), the backup copy (write_backup_copy.cc) and the rescue
// copy of a failed write-back (write_rescue_copy.cc). WriteUserTable
// (write_back.cc) and the repair (repair_user_file.cc) choose between them.
// Every step works over the file calls of the UserFile's state.
//
// Each step hands back a StepResult (write_step.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "userfile/file_calls.h"
#include "userfile/file_rules.h"
#include "userfile/io_result.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"
#include "userfile/user_table.h"
#include "userfile/write_step.h"

// A call failed with code: Interrupted if that was the program's stop, else
// Failed with the code's words in the sentence.
inline StepResult StepFailedOrStopped(FileCalls& calls, int code, FileOperation operation,
                                      CheckPlace where, const std::string& what) {
  if (calls.Interrupted(code)) return {Step::Interrupted, {}};
  return StepFailed(SystemFailure(calls, code, operation, where, what));
}

// Checks what the name holds now before anything is written: opens it if it
// is a regular file (old), takes the write-back's lock on it and, unless the
// mode says overwrite anyway, compares it with the remembered file. now: the
// file's status as opened. Empty when the write-back may go on; else how it
// ends.
std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  OpenedFile& old, FileStatus& now);

// A hidden file of our own, beside the user file or in another folder,
// removed on every way out unless kept.
class HiddenFile {
 public:
  explicit HiddenFile(FileCalls& calls) : File(calls), calls_(calls) {}
  ~HiddenFile();
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;

  // Creates "<prefix><baseName><suffix>XXXXXX" in the folder, exclusively,
  // and opens it: 0, or the code of the last try. onlyTheUser: see
  // FileCalls::CreateExclusive.
  int Create(const FolderRef& folder, const char* prefix, const std::string& baseName,
             const char* suffix, bool onlyTheUser = false);
  // Closes it if open, and removes it.
  void Remove();
  // A crash removes it too, until Remove or Keep.
  void RemoveOnCrash();
  // It has become a file to keep (renamed into place, or a copy the
  // operator needs): Remove no longer removes it.
  void Keep();
  // Its path, as sentences name it.
  std::string InWords() const;

  const FolderRef* Folder = nullptr;
  std::string Name;  // empty when there is nothing to remove
  OpenedFile File;

 private:
  FileCalls& calls_;
  bool noted_ = false;
};

// The letters that make a hidden file's name its own.
constexpr size_t HiddenTagLength = 6;

// Removes what a write-back that was killed left beside the file: a new
// file never renamed into place, a backup copy never finished. A hidden
// file that a running write-back holds (its lock tells) is left.
void RemoveLeftovers(UserFile::State& state);

// Copies every byte from one file to the other, from the start, and cuts
// the target to that length: 0, or the code.
int CopyFileBytes(FileCalls& calls, FileId from, FileId to);

// The unmarked slots, in slot order, each as its fields encode it, the
// cells behind its short texts included: the file's bytes as the
// write-back writes them.
ByteBuffer TableBytes(const UserTable& table);

// Writes the bytes (TableBytes) in one write from the start of the file.
StepResult WriteRecords(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                        FileId file);

// After a failed write-back: writes the table, as the write-back would have
// written it, to a flushed user file of its own, beside the file or else in
// the user's own folders. The sentence that names it, or says that no copy
// could be made.
std::string KeepRescueCopy(UserFile::State& state, const UserTable& table);

// The old file as the check before writing found it: the regular file the
// name holds (NoFile when it holds none), its status, and the bytes it was
// found to hold when they were compared (none when the operator writes over
// whatever it holds, and for a repair).
struct CheckedFile {
  FileId File = NoFile;
  FileStatus Status;
  const ByteBuffer* Bytes = nullptr;
};

// Writes a new file beside the old one and renames it into place. Refused
// when the folder takes no new file, the rename is not allowed, or the new
// file cannot be given the old one's identity: then nothing has changed.
// written: the status of the file now under the name.
StepResult ReplaceByRename(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                           const CheckedFile& old, FileStatus& written);

// Overwrites the old file (which is open) and cuts it to length, after its
// old bytes are in a flushed journal (journal.h); a failure part-way puts
// them back.
StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                          const CheckedFile& old, FileStatus& written);

// Whether the open file holds exactly the expected bytes, and no more.
StepResult CompareWithBytes(UserFile::State& state, FileId file, const ByteBuffer& expected,
                            bool& same);

// The last check before the commit, under the lock: the open file is as the
// check before writing found it (identity, size and times, and its bytes
// where they were compared), and the name still leads to it; or, with no
// file, the name still holds no regular file. A writer that takes no lock is
// caught unless it writes within the instant between this and the commit,
// also where the file system's times are too coarse to show its change.
// Done, Changed, or the comparison's stop or failure.
StepResult StillAsChecked(UserFile::State& state, const CheckedFile& old);

// Copies the old file, as the name holds it now, to a hidden file and
// renames that over the backup's name: an older backup, or a link put in
// its place, is replaced, never written through. now: the old file's status.
StepResult KeepBackupCopy(UserFile::State& state, FileId old, const FileStatus& now);

// The choice of strategy, after the check: a file with other hard links
// must go on being the one file, so it is rewritten in place; any other is
// replaced by rename, and rewritten in place where the rename is refused.
StepResult WriteByEitherStrategy(UserFile::State& state, const UserTable& table,
                                 const ByteBuffer& bytes, const CheckedFile& old,
                                 FileStatus& written);

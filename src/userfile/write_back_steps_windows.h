// The steps a write-back is made of on Windows, for the files that hold it:
// the check before writing (write_back_check_windows.cc), the pieces the
// strategies share (write_back_steps_windows.cc), the strategies themselves
// (write_by_replace_windows.cc, write_in_place_windows.cc) and the backup
// copy (write_backup_copy_windows.cc). WriteUserTable (write_back_windows.cc)
// chooses between them. Each step hands back a StepResult (write_step.h).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "userfile/host_failure_windows.h"
#include "userfile/system_calls_windows.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"
#include "userfile/user_table.h"
#include "userfile/write_step.h"

// Checks what the name holds now before anything is written: opens it if it
// is a regular file (old), takes the write-back's lock on it and, unless the
// mode says overwrite anyway, compares it with the remembered file. now: the
// file as opened. Empty when the write-back may go on; else how it ends.
std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  FileHandle& old, FileInfo& now);

// A hidden file of our own beside the user file, or in another folder.
// Remove() deletes it unless it was put into place or kept.
class HiddenFile {
 public:
  HiddenFile() = default;
  ~HiddenFile();
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;

  // Creates "<prefix><baseName><suffix>XXXXXX" in the folder, exclusively,
  // and opens it for reading and writing: 0, or the Windows error code.
  DWORD Create(const std::wstring& folder, const wchar_t* prefix, const std::wstring& baseName,
               const wchar_t* suffix);
  void Remove();
  // A crash removes it too, until Remove or Keep.
  void RemoveOnCrash();
  // It has become a file to keep (put in place, or a copy the operator
  // needs): Remove no longer removes it.
  void Keep();
  // Its path as sentences name it.
  std::string InWords() const { return PathInWords(Path); }

  std::wstring Path;  // empty when there is nothing to remove
  FileHandle File;

 private:
  bool noted_ = false;
};

// Copies every byte from one file to the other, from the start, through
// state.OnDisk, and cuts the target to that length: 0, or the error code.
DWORD CopyFileBytes(UserFile::State& state, HANDLE from, HANDLE to);

// Writes the unmarked slots, as the file's bytes, in one write from the
// start of the file.
StepResult WriteRecords(UserFile::State& state, const UserTable& table, HANDLE file);

// After a failed write-back: writes the table, as the write-back would have
// written it, to a flushed user file of its own, beside the file or else in
// the temporary folder or the user's profile folder. The sentence that names
// it, or says that no copy could be made.
std::string KeepRescueCopy(UserFile::State& state, const UserTable& table);

// Writes a new file beside the old one, flushes it, gives it the old one's
// access list and attributes, and renames it over the name in one step.
// old: the regular file the name holds, or null. Refused when the folder
// takes no new file, the old file has what the new one cannot be given
// (another owner, data streams of its own), or another program holds it
// open where the system cannot rename over an open file: then nothing has
// changed. written: the file now under the name.
StepResult ReplaceWhole(UserFile::State& state, const UserTable& table, const FileHandle* old,
                        FileInfo& written);

// Overwrites the old file through its handle and cuts it to length, after a
// flushed recovery copy; a failure part-way puts the old bytes back.
StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, HANDLE file,
                          FileInfo& written);

// Copies the old file, as the name holds it now, to a hidden file and
// moves that over the backup's name: an older backup, or a link put in its
// place, is replaced, never written through.
StepResult KeepBackupCopy(UserFile::State& state, HANDLE old);

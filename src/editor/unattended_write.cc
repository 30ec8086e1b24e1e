// The unattended write-back and its sentences, and the dry run's end.
#include "editor/unattended_write.h"

#include <string>

#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/sentences.h"
#include "editor/standard_output.h"

// Writes the table back with nobody to ask, or closes a dry run with its listing.
// WriteBackUnattended returns nothing once the table is written, leaving that sentence to its
// caller; otherwise the caller must return the RunEnd it gets.
MaybeEnd WriteBackUnattended(UserFile& file, UserTable& table, int trailingBytes,
                             std::string_view whileDoing) {
  WriteBackResult result = WriteUserTable(file, table, WriteBackMode::CompareFirst);
  // Only a lock earns a second try; a file that changed on disk is refused at once.
  if (result.Outcome == WriteBackOutcome::Locked)
    result = WriteUserTable(file, table, WriteBackMode::WaitForLock);
  if (MaybeEnd end = CheckIo(result)) return end;
  const std::string& path = file.Path();
  if (result.Outcome == WriteBackOutcome::ChangedOnDisk ||
      result.Outcome == WriteBackOutcome::Locked) {
    Say(path +
        (result.Outcome == WriteBackOutcome::Locked
             ? " is locked by another program"
             : " changed on disk " + std::string(whileDoing)) +
        "; nothing was written.");
    return RunEnd::WithStatus(exit_status::ImportRefused);
  }
  // Reached only past the refusals above, so neither sentence follows a write that was withheld.
  if (file.KeepsBackup()) Say("kept the old file as " + file.BackupPath() + ".");
  if (trailingBytes > 0)
    Say("dropped the " + CountInWords(trailingBytes, "byte", "bytes") +
        " after the last whole record of " + path + ".");
  return std::nullopt;
}

RunEnd EndDryRun(const std::string& listing, const std::string& path) {
  int status = WriteStandardOutput(listing);
  // A failed listing has already been reported, and its status becomes the run's.
  if (status == exit_status::Success) Say("dry run: nothing was written to " + path + ".");
  return RunEnd::WithStatus(status);
}

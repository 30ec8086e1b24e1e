// The rollback journal of the in-place write-back. Before the first byte of
// the file is overwritten, its old bytes are in a journal beside it (or, in
// a folder that takes no new file, in one of the user's own folders under a
// name made of the file's identity), written whole and flushed; the file is
// overwritten and flushed; only then the journal is removed. Whoever opens
// the file to write it and finds a complete journal that no write-back
// holds puts the old bytes back first; whoever opens it only to read takes
// the old bytes from the journal instead.
//
// A journal is "JRNLUSR1", the file's device, index and old size (three
// little-endian 64-bit numbers), the old bytes, and a trailer: an FNV-1a
// checksum over everything before it and "JRNLEND1". It is complete only
// when its length is that of its old size and the checksum holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "userfile/byte_buffer.h"
#include "userfile/file_calls.h"
#include "userfile/file_rules.h"
#include "userfile/io_result.h"
#include "userfile/user_file.h"
#include "userfile/write_step.h"

// A journal found or written for the file, open and locked while it is
// ours.
class Journal {
 public:
  explicit Journal(FileCalls& calls) : File(calls), Elsewhere(calls), calls_(calls) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Closes it and removes it, then makes the removal durable.
  void Remove();
  // Its path, as sentences name it.
  std::string InWords() const;

  const FolderRef* Folder = nullptr;  // empty Name: no journal
  std::string Name;
  OpenedFile File;
  OpenedFolder Elsewhere;  // the user's folder it lies in, when not beside the file

 private:
  FileCalls& calls_;
};

// Writes the journal of the open file (status: as it is now) before an
// in-place overwrite: the file's old bytes, read from it, then the journal
// flushed and its folder flushed. old: the old bytes, for putting them back
// without reading the journal again.
StepResult WriteJournal(UserFile::State& state, FileId file, const FileStatus& status,
                        Journal& journal, ByteBuffer& old);

// What an opener found.
enum class JournalFound {
  None,        // no journal of the file, or one a running write-back holds
  Incomplete,  // cut off while it was written: the file was never touched
  Complete,    // the file's old bytes: it may be torn
  OtherFile,   // a complete journal of another file under the name
  Unreadable,  // a journal this user may not read: the file may be torn
};

struct JournalLook {
  JournalFound Found = JournalFound::None;
  ByteBuffer Old;          // for Complete
  std::string InWords;     // the journal's path, for sentences
  bool Removable = false;  // this user's own: it may be played back and removed
};

// Looks for a journal of the open file (status) beside it and in the
// user's own folders. journal: the one found, open and locked, for
// PlayBack or Remove.
JournalLook FindJournal(UserFile::State& state, const FileStatus& status, Journal& journal);

// Puts the old bytes back into the file in place, flushes it, and removes
// the journal: 0, or the code of the call that failed (the journal stays).
int PlayBack(UserFile::State& state, FileId file, const ByteBuffer& old, Journal& journal);

// For an opener that writes, holding the file's exclusive lock: a complete
// journal of the file (look) is played back, an incomplete one removed, and
// notice says what was done; status is the file's after it. A journal this
// user may not read, or may not remove, is a failure at where: the file
// may be torn, and nothing may be done to it. On any failure the journal
// stays.
IoResult SettleJournal(UserFile::State& state, FileId file, FileStatus& status, Journal& journal,
                       const JournalLook& look, std::string& notice, CheckPlace where);

// The sentence for a journal of the file that this user may not read or
// remove (may).
std::string NotOursSentence(const std::string& path, const JournalLook& look, const char* may);

// The sentences an opener says of what it found.
std::string PutBackSentence(const std::string& path);
std::string ReadFromJournalSentence(const std::string& path, const std::string& journal);
std::string OtherFilesJournalSentence(const std::string& journal);

// The rollback journal: its bytes, where it lies, and how it is written,
// found again and played back.
#include "userfile/journal.h"

#include <cstring>

#include "userfile/check_places.h"
#include "userfile/host_failure.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file_state.h"
#include "userfile/write_back_steps.h"

namespace {

constexpr char Magic[] = "JRNLUSR1";
constexpr char EndMagic[] = "JRNLEND1";
constexpr size_t MagicSize = 8;
constexpr size_t HeaderSize = MagicSize + 3 * 8;
constexpr size_t TrailerSize = 8 + MagicSize;
// No user file that a write-back rewrites comes near this.
constexpr long long MaxOldSize = 64LL * 1024 * 1024;

void PutNumber(ByteBuffer& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetNumber(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

uint64_t Checksum(const uint8_t* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

std::string NameBeside(const std::string& fileName) {
  return "." + fileName + ".journal";
}

std::string Hex(uint64_t value) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), Digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

// In the user's own folders the name says whose file it is.
std::string NameElsewhere(const FileStatus& file) {
  return "usredit-" + Hex(file.Device) + "-" + Hex(file.Index) + ".journal";
}

ByteBuffer JournalBytes(const FileStatus& file, const ByteBuffer& old) {
  ByteBuffer bytes(Magic, Magic + MagicSize);
  PutNumber(bytes, file.Device);
  PutNumber(bytes, file.Index);
  PutNumber(bytes, old.size());
  bytes.insert(bytes.end(), old.begin(), old.end());
  PutNumber(bytes, Checksum(bytes.data(), bytes.size()));
  bytes.insert(bytes.end(), EndMagic, EndMagic + MagicSize);
  return bytes;
}

// Reads what the open journal holds.
JournalFound ReadJournal(FileCalls& calls, FileId journal, const FileStatus& file,
                         ByteBuffer& old) {
  FileStatus status;
  if (calls.Status(journal, status) != 0 || status.Size < 0 ||
      status.Size > MaxOldSize + static_cast<long long>(HeaderSize + TrailerSize))
    return JournalFound::Incomplete;
  ByteBuffer bytes(static_cast<size_t>(status.Size));
  size_t count = 0;
  if (ReadWhole(calls, journal, bytes.data(), bytes.size(), count) != 0 || count != bytes.size() ||
      count < HeaderSize + TrailerSize || std::memcmp(bytes.data(), Magic, MagicSize) != 0)
    return JournalFound::Incomplete;
  const uint64_t oldSize = GetNumber(bytes.data() + MagicSize + 16);
  if (oldSize != count - HeaderSize - TrailerSize) return JournalFound::Incomplete;
  const size_t checked = count - TrailerSize;
  if (GetNumber(bytes.data() + checked) != Checksum(bytes.data(), checked) ||
      std::memcmp(bytes.data() + checked + 8, EndMagic, MagicSize) != 0)
    return JournalFound::Incomplete;
  if (GetNumber(bytes.data() + MagicSize) != file.Device ||
      GetNumber(bytes.data() + MagicSize + 8) != file.Index)
    return JournalFound::OtherFile;
  old.assign(bytes.begin() + HeaderSize, bytes.begin() + static_cast<long>(checked));
  return JournalFound::Complete;
}

// What opening a journal under a name came to.
enum class Opened {
  None,        // no journal there
  Held,        // a running write-back holds it
  Ours,        // open for reading and writing, locked
  OnlyToRead,  // another user's: open for reading only
  Unreadable,  // there, but this user may not even read it
};

// Opens the journal under the name and takes its lock.
Opened OpenJournal(FileCalls& calls, const FolderRef& folder, const std::string& name,
                   Journal& journal) {
  LockKind kind = LockKind::Exclusive;
  Opened opened = Opened::Ours;
  int code = calls.OpenInFolder(folder, name, OpenFor::ReadingAndWriting, journal.File.Slot());
  if (code != 0 && calls.Refused(code)) {
    kind = LockKind::Shared;
    opened = Opened::OnlyToRead;
    code = calls.OpenInFolder(folder, name, OpenFor::Reading, journal.File.Slot());
    // Only a journal that is there counts: a folder this user may not
    // look into (another user's home) holds none of this user's.
    FileStatus there;
    if (code != 0 && calls.Refused(code) && calls.StatusInFolder(folder, name, there) == 0 &&
        there.Kind == FileKind::Regular)
      opened = Opened::Unreadable;
  }
  journal.Folder = &folder;
  journal.Name = name;
  if (opened == Opened::Unreadable) return opened;
  if (code != 0) {
    journal.Name.clear();
    return calls.HeldElsewhere(code) ? Opened::Held : Opened::None;
  }
  if (calls.TryLock(journal.File.Get(), kind) == LockResult::HeldElsewhere) {
    journal.File.Reset();
    journal.Name.clear();
    return Opened::Held;
  }
  // A write-back that finished between the open and the lock has removed
  // its journal (before it let go of the lock): what is open is no journal
  // of a write-back that was cut off.
  FileStatus open, there;
  if (calls.Status(journal.File.Get(), open) != 0 || open.Links == 0 ||
      calls.StatusInFolder(folder, name, there) != 0 || !there.SameFile(open)) {
    journal.File.Reset();
    journal.Name.clear();
    return Opened::None;
  }
  return opened;
}

// Creates the journal under the name, exclusively, and locks it. A journal
// left there by a write-back that was cut off is removed first: the
// write-back's check has put its old bytes back already.
int CreateJournal(FileCalls& calls, const FolderRef& folder, const std::string& name,
                  Journal& journal) {
  int code = calls.CreateExclusive(folder, name, true, journal.File.Slot());
  if (code != 0 && calls.Exists(code)) {
    if (OpenJournal(calls, folder, name, journal) != Opened::Ours) return code;
    journal.Remove();
    code = calls.CreateExclusive(folder, name, true, journal.File.Slot());
  }
  if (code != 0) return code;
  calls.TryLock(journal.File.Get(), LockKind::Exclusive);
  journal.Folder = &folder;
  journal.Name = name;
  return 0;
}

}  // namespace

void Journal::Remove() {
  // The name goes while the lock is still held, so that a start that opened
  // the journal meanwhile finds it gone once it has the lock.
  if (!Name.empty()) {
    calls_.Remove(*Folder, Name);
    calls_.FlushFolder(*Folder);
  }
  Name.clear();
  File.Reset();
}

std::string Journal::InWords() const {
  return calls_.PathInWords(*Folder, Name);
}

StepResult WriteJournal(UserFile::State& state, FileId file, const FileStatus& status,
                        Journal& journal, ByteBuffer& old) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  const std::string what = "could not keep the old records of " + state.Path + " in a journal";
  if (status.Size > MaxOldSize)
    return StepFailed(
        Failure(error_number::ShortWrite, place::WriteJournal, what + ": the file is too large."));
  old.resize(static_cast<size_t>(status.Size < 0 ? 0 : status.Size) + 1);
  size_t count = 0;
  if (int code = ReadWhole(calls, file, old.data(), old.size(), count); code != 0)
    return StepFailedOrStopped(calls, code, FileOperation::Read, place::WriteJournal, what);
  old.resize(count);

  int code = CreateJournal(calls, remembered.Folder, NameBeside(remembered.Name), journal);
  if (code != 0 && (calls.Refused(code) || calls.ReadOnlyPlace(code))) {
    // A folder that takes no new file: one of the user's own, under a name
    // the next start finds again from the file's identity.
    for (int index = 0; index < OtherFolderCount; ++index) {
      calls.CloseFolder(journal.Elsewhere.Folder);
      if (calls.OpenOtherFolder(index, journal.Elsewhere.Folder) &&
          CreateJournal(calls, journal.Elsewhere.Folder, NameElsewhere(status), journal) == 0) {
        code = 0;
        break;
      }
    }
  }
  if (code != 0)
    return StepFailedOrStopped(calls, code, FileOperation::Open, place::WriteJournal, what);
  // Until the overwrite begins, a crash takes the journal with it.
  calls.NoteHiddenFile(*journal.Folder, journal.Name);
  const ByteBuffer bytes = JournalBytes(status, old);
  size_t moved = 0;
  code = calls.WriteAt(journal.File.Get(), bytes.data(), bytes.size(), 0, moved);
  if (code == 0) code = calls.Flush(journal.File.Get());
  if (code == 0) code = calls.FlushFolder(*journal.Folder);
  if (code != 0) {
    calls.ForgetHiddenFile();
    journal.Remove();
    return StepFailedOrStopped(calls, code, FileOperation::Write, place::WriteJournal, what);
  }
  return {};
}

JournalLook FindJournal(UserFile::State& state, const FileStatus& status, Journal& journal) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  JournalLook look;
  Opened opened = OpenJournal(calls, remembered.Folder, NameBeside(remembered.Name), journal);
  for (int index = 0; opened == Opened::None && index < OtherFolderCount; ++index) {
    calls.CloseFolder(journal.Elsewhere.Folder);
    if (calls.OpenOtherFolder(index, journal.Elsewhere.Folder))
      opened = OpenJournal(calls, journal.Elsewhere.Folder, NameElsewhere(status), journal);
  }
  if (opened == Opened::None || opened == Opened::Held) return look;
  look.InWords = journal.InWords();
  if (opened == Opened::Unreadable) {
    look.Found = JournalFound::Unreadable;
    journal.Name.clear();
    return look;
  }
  look.Removable = opened == Opened::Ours;
  look.Found = ReadJournal(calls, journal.File.Get(), status, look.Old);
  // Another user's journal is never removed from here.
  if (!look.Removable) journal.Name.clear();
  return look;
}

int PlayBack(UserFile::State& state, FileId file, const ByteBuffer& old, Journal& journal) {
  FileCalls& calls = *state.Calls;
  size_t moved = 0;
  int code = calls.WriteAt(file, old.data(), old.size(), 0, moved);
  if (code == 0) code = calls.SetSize(file, static_cast<long long>(old.size()));
  if (code == 0) code = calls.Flush(file);
  if (code != 0) return code;
  journal.Remove();
  return 0;
}

IoResult SettleJournal(UserFile::State& state, FileId file, FileStatus& status, Journal& journal,
                       const JournalLook& look, std::string& notice, CheckPlace where) {
  switch (look.Found) {
    case JournalFound::None:
      return {};
    case JournalFound::OtherFile:
      notice = OtherFilesJournalSentence(look.InWords);
      return {};
    case JournalFound::Incomplete:
      // The file was never touched; one that this user may not remove is
      // left to its owner.
      journal.Remove();
      return {};
    case JournalFound::Unreadable:
      return Failure(error_number::AccessDenied, where, NotOursSentence(state.Path, look, "read"));
    case JournalFound::Complete:
      break;
  }
  // Played back by one who may not remove it, it would be played back
  // again over whatever is written next.
  if (!look.Removable)
    return Failure(error_number::AccessDenied, where, NotOursSentence(state.Path, look, "remove"));
  FileCalls& calls = *state.Calls;
  int code = PlayBack(state, file, look.Old, journal);
  if (code == 0) code = calls.Status(file, status);
  if (code != 0)
    return SystemFailure(
        calls, code, FileOperation::Write, where,
        "could not put back the old records of " + state.Path + " from " + look.InWords);
  notice = PutBackSentence(state.Path);
  return {};
}

std::string NotOursSentence(const std::string& path, const JournalLook& look, const char* may) {
  return path + " was being rewritten when a write-back was cut off, and its old records are in " +
         look.InWords + ", which this user may not " + may + "; nothing was done.";
}

std::string PutBackSentence(const std::string& path) {
  return path + " was being rewritten when the write-back was cut off; its old records were put " +
         "back.";
}

std::string ReadFromJournalSentence(const std::string& path, const std::string& journal) {
  return path + " was being rewritten when the write-back was cut off; its old records were " +
         "read from " + journal + ".";
}

std::string OtherFilesJournalSentence(const std::string& journal) {
  return journal + " holds the old records of another file; it was left alone.";
}

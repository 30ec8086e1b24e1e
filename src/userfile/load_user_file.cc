// The load: opens the user file as the operator named it, resolves and
// remembers its folder and name, reads it whole under a shared lock until
// it holds still, and decodes every record into the table. The lock is let
// go before the load returns: the game must go on using the file while the
// operator edits, and on some systems a lock keeps every other program out.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "userfile/file_rules.h"
#include "userfile/journal.h"
#include "userfile/load_rules.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"
#include "userfile/user_file_state.h"
#include "userfile/user_table.h"
#include "userfile/write_back_steps.h"

namespace {

const LoadResult Stopped{LoadOutcome::Interrupted, {}, {}};

IoResult NotARegularFile(const std::string& path) {
  return Failure(error_number::AccessDenied, place::LoadOpen, path + " is not a regular file.");
}

// The open's failure, in the words of the path as given.
IoResult OpenFailure(FileCalls& calls, const std::string& path, int code, LoadAccess access) {
  if (code == FileCalls::NotARegularFile) return NotARegularFile(path);
  if (calls.Missing(code)) return MissingFileFailure(path, calls.FolderIsGone(path));
  return SystemFailure(calls, code, FileOperation::Open, place::LoadOpen,
                       OpenForWords(path, access));
}

// Opens the file as the path names it. A file that another program holds
// so that it cannot be opened (a lease or a mandatory lock, or a file opened
// without sharing) is waited for as a lock is, then reported as held.
LoadResult OpenAsNamed(UserFile::State& state, LoadAccess access, OpenedFile& file) {
  FileCalls& calls = *state.Calls;
  const OpenFor wanted =
      access == LoadAccess::ReadOnly ? OpenFor::Reading : OpenFor::ReadingAndWriting;
  for (int waited = 0;; waited += LockStepMs) {
    int code = calls.OpenAsNamed(state.Path, wanted, file.Slot());
    if (code == 0) return {};
    if (calls.Interrupted(code)) return Stopped;
    if (!calls.HeldElsewhere(code))
      return LoadFailed(state.Stop, OpenFailure(calls, state.Path, code, access));
    if (waited >= LockWaitMs)
      return LoadFailed(state.Stop,
                        Failure(calls.ErrorNumber(code, FileOperation::Open), place::LoadOpen,
                                HeldElsewhereSentence(calls, state.Path, code)));
    if (!PauseForLock(calls, state.Stop)) return Stopped;
  }
}

// Finds the folder that holds the opened file and its name there, and
// checks that the name there is the file opened.
IoResult ResolveFolder(UserFile::State& state, FileId opened, const FileStatus& status) {
  FileCalls& calls = *state.Calls;
  RememberedFile& file = state.Remembered;
  calls.CloseFolder(file.Folder);
  if (int code = calls.ResolveFolder(state.Path, opened, file.Folder, file.Name); code != 0) {
    if (file.Folder.Known())
      return SystemFailure(calls, code, FileOperation::Open, place::LoadFolder,
                           "could not open the folder " + file.Folder.Path);
    return SystemFailure(calls, code, FileOperation::Open, place::LoadFolder,
                         "could not find the folder that holds " + state.Path);
  }
  FileStatus there;
  if (calls.StatusInFolder(file.Folder, file.Name, there) != 0 || !there.SameFile(status))
    return Failure(error_number::AccessDenied, place::LoadFolder,
                   state.Path + " was replaced while it was being opened.");
  return {};
}

// Whether the file stood still while it was read: the same file under the
// name, of the same size and times before and after, and the bytes read
// those of its size (all there were room for, for a file that is too long).
bool HeldStill(UserFile::State& state, const FileStatus& before, const FileStatus& after,
               size_t count) {
  FileStatus there;
  if (state.Calls->StatusInFolder(state.Remembered.Folder, state.Remembered.Name, there) != 0)
    return false;
  bool same = there.SameFile(after) && before.SameState(after);
  if (count >= LoadCapacity) return same;
  return same && static_cast<long long>(count) == after.Size;
}

// Whether the file was last changed at least StillMs ago. A writer that
// cuts the file and writes it anew may be caught between the two with the
// same size and times before and after the read; it is not caught if its
// last change is that old. A change time ahead of the clock counts as
// recent. (A clock that differs from the file system's, as a file server's
// may, costs only the wait.)
bool ChangedLongAgo(FileCalls& calls, const FileStatus& status) {
  return calls.Now() - status.ChangeTime >= static_cast<long long>(StillMs) * 1000000;
}

// Whether the file reads as the count bytes again, and no more unless the
// read filled the room (a file too long to load goes on past it): compared
// a block at a time, so that a second copy of the file is never held. The
// block is small: a page of stack that the load touched would stay the
// editor's for the whole run, where a few more reads cost microseconds.
bool ReadsTheSame(FileCalls& calls, FileId file, const uint8_t* bytes, size_t count) {
  uint8_t block[512];
  for (size_t at = 0;; at += sizeof block) {
    size_t moved = 0;
    if (calls.ReadAt(file, block, sizeof block, static_cast<long long>(at), moved) != 0)
      return false;
    size_t left = count - at;
    if (moved > left) return count >= LoadCapacity && std::memcmp(block, bytes + at, left) == 0;
    if (std::memcmp(block, bytes + at, moved) != 0) return false;
    if (moved < sizeof block) return moved == left;
  }
}

// Whether the file stood still while count bytes of it were read into
// bytes: opened and read, its status before and after. False if the
// program asked to stop meanwhile.
bool HowItStood(UserFile::State& state, FileId file, const FileStatus& opened,
                const FileStatus& read, const uint8_t* bytes, size_t count, Read& how) {
  FileCalls& calls = *state.Calls;
  how = Read::Moving;
  if (HeldStill(state, opened, read, count)) {
    // A writer whose change keeps the size within one tick of the clock
    // leaves the times as they were: a second read must find the same bytes.
    if (ReadsTheSame(calls, file, bytes, count)) how = Read::Still;
  }
  // A file changed a moment ago may be between a writer's cut and its
  // write: it must stay as it is for a while yet.
  if (how == Read::Still && !ChangedLongAgo(calls, read)) {
    for (int step = 0; step < StillMs / LockStepMs; ++step)
      if (!PauseForLock(calls, state.Stop)) return false;
    FileStatus later;
    if (calls.Status(file, later) != 0 || !HeldStill(state, read, later, count)) how = Read::Moving;
  }
  return true;
}

// Before the file is read: a write-back of it that was cut off left its old
// records in a journal. An opener that may write the file puts them back
// (under the exclusive lock) and removes a journal that was itself cut off;
// one that only reads takes the old records from the journal instead
// (fromJournal). notice: what the operator is told.
LoadResult LookForJournal(UserFile::State& state, LoadAccess access, FileId file,
                          FileStatus& status, std::optional<ByteBuffer>& fromJournal,
                          std::string& notice) {
  FileCalls& calls = *state.Calls;
  // Only while no write-back holds the file: a running one's hidden files
  // are its own, also once it has closed them before its rename.
  if (access == LoadAccess::ReadWrite &&
      calls.TryLock(file, LockKind::Exclusive) == LockResult::Taken) {
    RemoveLeftovers(state);
    calls.Unlock(file);
  }
  Journal journal(calls);
  JournalLook look = FindJournal(state, status, journal);
  if (look.Found == JournalFound::None) return {};
  if (look.Found == JournalFound::OtherFile) {
    notice = OtherFilesJournalSentence(look.InWords);
    return {};
  }
  if (look.Found == JournalFound::Unreadable)
    return LoadFailed(state.Stop, Failure(error_number::AccessDenied, place::LoadRead,
                                          NotOursSentence(state.Path, look, "read")));
  if (access == LoadAccess::ReadOnly) {
    if (look.Found == JournalFound::Complete) {
      fromJournal = std::move(look.Old);
      notice = ReadFromJournalSentence(state.Path, look.InWords);
    }
    return {};
  }
  LockResult lock = LockWholeFile(calls, state.Stop, file, LockKind::Exclusive, LockWaitMs);
  if (lock == LockResult::Interrupted) return Stopped;
  // A write-back under way holds the file; it finishes or leaves the
  // journal for the next start.
  if (lock == LockResult::HeldElsewhere) return {};
  IoResult settled = SettleJournal(state, file, status, journal, look, notice, place::LoadRead);
  if (lock == LockResult::Taken) calls.Unlock(file);
  if (settled.Failed()) return LoadFailed(state.Stop, std::move(settled));
  return {};
}

// One open and read of the whole file into bytes (room for LoadCapacity);
// Moving when a writer changed it meanwhile.
LoadResult ReadOnce(UserFile::State& state, LoadAccess access, uint8_t* bytes, size_t& count,
                    FileStatus& status, Read& how, std::string& notice) {
  FileCalls& calls = *state.Calls;
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  OpenedFile file(calls);
  if (LoadResult r = OpenAsNamed(state, access, file); r.Outcome != LoadOutcome::Loaded) return r;
  auto sizeFailure = [&](int code) {
    return LoadFailed(stop, SystemFailure(calls, code, FileOperation::Query, place::LoadSize,
                                          "could not get the size of " + path));
  };

  FileStatus opened;
  if (int code = calls.Status(file.Get(), opened); code != 0) return sizeFailure(code);
  if (opened.Kind != FileKind::Regular) return LoadFailed(stop, NotARegularFile(path));
  if (IoResult r = ResolveFolder(state, file.Get(), opened); r.Failed())
    return LoadFailed(stop, std::move(r));
  std::optional<ByteBuffer> fromJournal;
  if (LoadResult r = LookForJournal(state, access, file.Get(), opened, fromJournal, notice);
      r.Outcome != LoadOutcome::Loaded)
    return r;
  if (fromJournal) {
    // The torn file is not read at all.
    count = fromJournal->size() < LoadCapacity ? fromJournal->size() : LoadCapacity;
    if (count > 0) std::memcpy(bytes, fromJournal->data(), count);
    status = opened;
    status.Size = static_cast<long long>(fromJournal->size());
    how = Read::Still;
    return {};
  }

  // A writer that locks is let finish; one that holds on too long is not
  // waited for: a write-back compares before it writes anyway.
  LockResult lock = LockWholeFile(calls, stop, file.Get(), LockKind::Shared, LockWaitMs);
  if (lock == LockResult::Interrupted) return Stopped;
  if (int code = calls.Status(file.Get(), opened); code != 0) return sizeFailure(code);

  // The count comes from the bytes actually read rather than from a size
  // that a writer may have changed.
  if (int code = ReadWhole(calls, file.Get(), bytes, LoadCapacity, count); code != 0) {
    if (calls.Interrupted(code)) return Stopped;
    return LoadFailed(stop, SystemFailure(calls, code, FileOperation::Read, place::LoadRead,
                                          "could not read record 1 of " + path));
  }
  if (int code = calls.Status(file.Get(), status); code != 0) return sizeFailure(code);
  bool carriedOn = HowItStood(state, file.Get(), opened, status, bytes, count, how);
  if (lock == LockResult::Taken) calls.Unlock(file.Get());
  if (!carriedOn) return Stopped;
  if (int code = file.Close(); code != 0)
    return LoadFailed(stop, SystemFailure(calls, code, FileOperation::Close, place::LoadClose,
                                          "could not close " + path));
  return {};
}

}  // namespace

LoadResult LoadUserFile(UserFile& userFile, UserTable& table, LoadAccess access) {
  UserFile::State& state = userFile.Internals();
  const StopControl& stop = state.Stop;
  const std::string& path = state.Path;
  if (stop.StopRequested()) return Stopped;

  // A file that a writer changes while it is read is read again; only a
  // read that the file's state agrees with is loaded. The room is one
  // record more than the table holds, so that a file too long shows.
  // The bytes are read straight into the remembered file's buffer, whose
  // room is not filled first: only what the file holds is touched.
  ByteBuffer bytes(LoadCapacity);
  size_t count = 0;
  FileStatus status;
  std::string notice;
  if (LoadResult r = ReadUntilStill(
          stop, path,
          [&](Read& how) {
            return ReadOnce(state, access, bytes.data(), count, status, how, notice);
          },
          [&] { return PauseForLock(*state.Calls, stop); });
      r.Outcome != LoadOutcome::Loaded) {
    r.Notice = std::move(notice);
    return r;
  }

  // Loading only the first records would drop the rest at the next write-back.
  if (count >= LoadCapacity) {
    LoadResult r = LoadFailed(stop, TooManyRecordsFailure(path, status.Size));
    r.Notice = std::move(notice);
    return r;
  }
  // The table decodes its records from the bytes that the remembered file
  // keeps for the comparison: one copy of them.
  bytes.resize(count);
  auto loaded = std::make_shared<const ByteBuffer>(std::move(bytes));
  if (LoadResult r = TakeRecords(stop, path, loaded, table); r.Outcome != LoadOutcome::Loaded) {
    r.Notice = std::move(notice);
    return r;
  }
  RememberedFile& remembered = state.Remembered;
  remembered.Status = status;
  // A load starts a session: its first write-back keeps the backup.
  state.BackupKept = false;
  remembered.Bytes = std::move(loaded);
  return {LoadOutcome::Loaded, {}, std::move(notice)};
}

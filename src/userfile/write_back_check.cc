// What a write-back checks before it writes anything: that the remembered
// folder is still there, what its name holds now (only a regular file is
// opened, never a link, FIFO, device or folder put there since), the lock on
// it, that the name still leads to the locked file, and that it is the file
// loaded, byte for byte.
#include <cstring>
#include <memory>

#include "userfile/journal.h"
#include "userfile/path_words.h"
#include "userfile/table_bytes.h"
#include "userfile/write_back_steps.h"

StepResult CompareWithBytes(UserFile::State& state, FileId file, const ByteBuffer& expected,
                            bool& same) {
  FileCalls& calls = *state.Calls;
  // One byte more than the expected bytes shows a file that grew.
  const size_t room = expected.size() + 1;
  std::unique_ptr<uint8_t[]> onDisk(new uint8_t[room]);
  size_t count = 0;
  if (int code = ReadWhole(calls, file, onDisk.get(), room, count); code != 0)
    return StepFailedOrStopped(calls, code, FileOperation::Read, place::WriteCompare,
                               "could not read " + state.Path + " to compare it");
  same = count == expected.size() &&
         (count == 0 || std::memcmp(onDisk.get(), expected.data(), count) == 0);
  return {};
}

namespace {

const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};

// What the name holds now, opened if it is a regular file (old), and its
// status (now). Only a regular file is opened; anything else that appeared
// there is a changed file, and is never opened or followed. A file held by
// another program so that it cannot be opened is waited for as a lock is:
// Locked once waitMs is over.
std::optional<WriteBackResult> OpenWhatTheNameHolds(UserFile::State& state, int waitMs,
                                                    OpenedFile& old, FileStatus& now) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  old.Reset();
  for (int waited = 0;; waited += LockStepMs) {
    if (calls.StatusInFolder(remembered.Folder, remembered.Name, now) != 0 ||
        now.Kind != FileKind::Regular)
      return std::nullopt;
    int code = calls.OpenInFolder(remembered.Folder, remembered.Name, OpenFor::ReadingAndWriting,
                                  old.Slot());
    if (code == 0) break;
    if (calls.Interrupted(code)) return Stopped;
    if (calls.Missing(code)) return std::nullopt;
    if (!calls.HeldElsewhere(code))
      return WriteFailed(state.Stop,
                         SystemFailure(calls, code, FileOperation::Open, place::WriteOpen,
                                       "could not open " + state.Path + " for writing"));
    if (waited >= waitMs) return WriteBackResult{WriteBackOutcome::Locked, {}};
    if (!PauseForLock(calls, state.Stop)) return Stopped;
  }
  if (calls.Status(old.Get(), now) != 0 || now.Kind != FileKind::Regular) old.Reset();
  return std::nullopt;
}

// Whether the name still leads to the file with this status.
bool NameLeadsTo(UserFile::State& state, const FileStatus& locked) {
  FileStatus there;
  return state.Calls->StatusInFolder(state.Remembered.Folder, state.Remembered.Name, there) == 0 &&
         there.SameFile(locked);
}

}  // namespace

std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  OpenedFile& old, FileStatus& now) {
  const WriteBackResult Changed{WriteBackOutcome::ChangedOnDisk, {}};
  FileCalls& calls = *state.Calls;
  const StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  if (!remembered.Folder.Known() || !calls.FolderStillThere(remembered.Folder))
    return WriteFailed(stop,
                       Failure(error_number::PathNotFound, place::WriteCreate,
                               "the folder " + FolderAsGiven(state.Path) + " no longer exists."));

  const int waitMs = mode == WriteBackMode::CompareFirst ? 0 : LockWaitMs;
  // The lock only counts on the file the name leads to once it is taken:
  // another write-back may have renamed its new file in while this one
  // waited on the old. Then the file the name holds now is opened and
  // locked in turn, and compared below like any other.
  for (int attempt = 0;; ++attempt) {
    if (std::optional<WriteBackResult> end = OpenWhatTheNameHolds(state, waitMs, old, now)) {
      if (end->Outcome != WriteBackOutcome::Locked || mode != WriteBackMode::OverwriteAnyway)
        return end;
      return WriteFailed(
          stop, Failure(calls.ErrorNumber(calls.HeldCode(), FileOperation::Open), place::WriteOpen,
                        HeldElsewhereSentence(calls, state.Path, calls.HeldCode())));
    }
    if (!old.Open()) break;
    switch (LockWholeFile(calls, stop, old.Get(), LockKind::Exclusive, waitMs)) {
      case LockResult::Interrupted:
        return Stopped;
      case LockResult::HeldElsewhere:
        if (mode != WriteBackMode::OverwriteAnyway)
          return WriteBackResult{WriteBackOutcome::Locked, {}};
        break;
      case LockResult::Taken:
      case LockResult::Unsupported:
        break;
    }
    if (NameLeadsTo(state, now)) break;
    // A name that keeps changing under us is a file another program is
    // busy with; nothing is written.
    if (attempt == 10) return Changed;
  }
  // A write-back of the file cut off since the load left its old records
  // in a journal: they are put back before anything is compared, and no
  // stale journal may outlive this write-back.
  if (old.Open()) {
    Journal journal(calls);
    JournalLook look = FindJournal(state, now, journal);
    std::string notice;
    if (IoResult settled =
            SettleJournal(state, old.Get(), now, journal, look, notice, place::WriteOpen);
        settled.Failed())
      return WriteFailed(stop, std::move(settled));
  }
  if (mode != WriteBackMode::OverwriteAnyway) {
    if (!old.Open() || !now.SameFile(remembered.Status)) return Changed;
    bool same = false;
    StepResult r = CompareWithBytes(state, old.Get(), *remembered.Bytes, same);
    if (r.Outcome == Step::Interrupted) return Stopped;
    if (r.Outcome == Step::Failed) return WriteFailed(stop, std::move(r.Failure));
    if (!same) return Changed;
  }
  return std::nullopt;
}

// What a write-back checks on Windows before it writes anything: that the
// remembered folder is still there, what its name holds now (only a regular
// file is opened, never a reparse point or a folder put there since), the
// exclusive lock on it, that the name still leads to the locked file, and
// that it is the file loaded, byte for byte.
#include <cstring>

#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};

// Whether the open file holds exactly the bytes remembered.
StepResult CompareWithLoaded(UserFile::State& state, HANDLE file, bool& same) {
  long long done = ReadAt(file, state.OnDisk, sizeof state.OnDisk, 0);
  if (done < 0)
    return StepFailed(WindowsFailure(GetLastError(), FileOperation::Read, place::WriteCompare,
                                     "could not read " + state.Path + " to compare it"));
  const RememberedFile& remembered = state.Remembered;
  same = static_cast<size_t>(done) == remembered.ByteCount &&
         std::memcmp(state.OnDisk, remembered.Bytes, remembered.ByteCount) == 0;
  return {};
}

// What the name holds now, opened if it is a regular file (old), and what
// it is (now). A reparse point or a folder that appeared there is a
// changed file, and is never opened through or followed. A file held by
// another program (opened without sharing) is waited for as a lock is:
// Locked once waitMs is over.
std::optional<WriteBackResult> OpenWhatTheNameHolds(UserFile::State& state, int waitMs,
                                                    FileHandle& old, FileInfo& now) {
  const StopControl& stop = state.Stop;
  const std::wstring path = state.Remembered.WholePath();
  old.Reset();
  for (int waited = 0;; waited += LockStepMs) {
    if (!QueryByName(path, now) || !now.Regular()) return std::nullopt;
    old.Reset(OpenByName(path, Access::ReadWrite));
    if (old.Open()) break;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    if (!HeldElsewhere(code))
      return WriteFailed(stop, WindowsFailure(code, FileOperation::Open, place::WriteOpen,
                                              "could not open " + state.Path + " for writing"));
    if (waited >= waitMs) return WriteBackResult{WriteBackOutcome::Locked, {}};
    if (!PauseForLock(stop)) return Stopped;
  }
  if (!QueryFile(old.Get(), now) || !now.Regular()) old.Reset();
  return std::nullopt;
}

}  // namespace

std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  FileHandle& old, FileInfo& now) {
  const WriteBackResult Changed{WriteBackOutcome::ChangedOnDisk, {}};
  const StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  DWORD folder = GetFileAttributesW(remembered.Folder.c_str());
  if (remembered.Folder.empty() || folder == INVALID_FILE_ATTRIBUTES ||
      (folder & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return WriteFailed(stop,
                       Failure(error_number::PathNotFound, place::WriteCreate,
                               "the folder " + FolderAsGiven(state.Path) + " no longer exists."));

  const int waitMs = mode == WriteBackMode::CompareFirst ? 0 : LockWaitMs;
  // The lock only counts on the file the name leads to once it is taken:
  // another write-back may have put its new file in while this one waited.
  // Then the file the name holds now is opened and locked in turn.
  for (int attempt = 0;; ++attempt) {
    if (std::optional<WriteBackResult> end = OpenWhatTheNameHolds(state, waitMs, old, now)) {
      if (end->Outcome != WriteBackOutcome::Locked || mode != WriteBackMode::OverwriteAnyway)
        return end;
      return WriteFailed(stop, Failure(error_number::AccessDenied, place::WriteOpen,
                                       HeldElsewhereSentence(state.Path, ERROR_SHARING_VIOLATION)));
    }
    if (!old.Open()) break;
    switch (LockWholeFile(stop, old.Get(), LockKind::Exclusive, waitMs)) {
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
  if (mode != WriteBackMode::OverwriteAnyway) {
    if (!old.Open() || !now.SameFile(remembered.Info)) return Changed;
    bool same = false;
    StepResult r = CompareWithLoaded(state, old.Get(), same);
    if (r.Outcome == Step::Failed) return WriteFailed(stop, std::move(r.Failure));
    if (!same) return Changed;
  }
  return std::nullopt;
}

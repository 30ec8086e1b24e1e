// What a write-back checks before it writes anything: that the remembered
// folder is still there, what its name holds now (only a regular file is
// opened, never a link, FIFO or device put there since), the lock on it,
// and that it is the file loaded, byte for byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "userfile/check_places.h"
#include "userfile/write_back_steps.h"

namespace {

// Whether the open file holds exactly the bytes remembered.
StepResult CompareWithLoaded(UserFile::State& state, int fd, bool& same) {
  uint8_t* onDisk = state.OnDisk;
  constexpr size_t Capacity = sizeof state.OnDisk;
  size_t done = 0;
  while (done < Capacity) {
    ssize_t n = Retrying(state.Stop, [&] {
      return pread(fd, onDisk + done, Capacity - done, static_cast<off_t>(done));
    });
    if (n < 0)
      return StepFailedOrStopped(state.Stop, errno, FileOperation::Read, place::WriteCompare,
                                 "could not read " + state.Path + " to compare it");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  const RememberedFile& remembered = state.Remembered;
  same = done == remembered.ByteCount && std::memcmp(onDisk, remembered.Bytes, done) == 0;
  return {};
}

// What the name holds now, opened if it is a regular file (old), and its
// status (now). Only a regular file is opened; a link, FIFO or device that
// appeared there is a changed file, and is never opened or followed. A file
// held by another program (a lease, or a mandatory lock, refuses the open
// with EAGAIN) is waited for as a lock is: Locked once waitMs is over.
std::optional<WriteBackResult> OpenWhatTheNameHolds(UserFile::State& state, int waitMs,
                                                    FileDescriptor& old, struct stat& now) {
  const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};
  const StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const int folder = remembered.Folder.Get();
  old.Reset(-1);
  for (int waited = 0;; waited += LockStepMs) {
    if (Retrying(stop,
                 [&] { return fstatat(folder, remembered.Name, &now, AT_SYMLINK_NOFOLLOW); }) !=
            0 ||
        !S_ISREG(now.st_mode))
      return std::nullopt;
    old.Reset(Retrying(stop, [&] {
      return openat(folder, remembered.Name,
                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }));
    if (old.Open()) break;
    int err = errno;
    if (stop.Interrupted(err)) return Stopped;
    if (err == ENOENT || err == ELOOP) return std::nullopt;
    if (err != EAGAIN && err != EWOULDBLOCK)
      return WriteFailed(stop, HostFailure(err, FileOperation::Open, place::WriteOpen,
                                           "could not open " + state.Path + " for writing"));
    if (waited >= waitMs) return WriteBackResult{WriteBackOutcome::Locked, {}};
    if (!PauseForLock(stop)) return Stopped;
  }
  if (Retrying(stop, [&] { return fstat(old.Get(), &now); }) != 0 || !S_ISREG(now.st_mode))
    old.Reset(-1);
  return std::nullopt;
}

// Whether the name still leads to the file open as fd.
bool NameLeadsTo(const UserFile::State& state, const struct stat& locked) {
  struct stat there;
  return Retrying(state.Stop,
                  [&] {
                    return fstatat(state.Remembered.Folder.Get(), state.Remembered.Name, &there,
                                   AT_SYMLINK_NOFOLLOW);
                  }) == 0 &&
         there.st_dev == locked.st_dev && there.st_ino == locked.st_ino;
}

}  // namespace

std::optional<WriteBackResult> CheckBeforeWriting(UserFile::State& state, WriteBackMode mode,
                                                  FileDescriptor& old, struct stat& now) {
  const WriteBackResult Stopped{WriteBackOutcome::Interrupted, {}};
  const WriteBackResult Changed{WriteBackOutcome::ChangedOnDisk, {}};
  const StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  int folder = remembered.Folder.Get();
  struct stat folderInfo;
  if (folder < 0 || Retrying(stop, [&] { return fstat(folder, &folderInfo); }) != 0 ||
      folderInfo.st_nlink == 0)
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
      return WriteFailed(stop, Failure(ErrorNumberForErrno(EAGAIN, FileOperation::Open),
                                       place::WriteOpen, HeldElsewhereSentence(state.Path)));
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
    if (!old.Open() || now.st_dev != remembered.Device || now.st_ino != remembered.Inode)
      return Changed;
    bool same = false;
    StepResult r = CompareWithLoaded(state, old.Get(), same);
    if (r.Outcome == Step::Interrupted) return Stopped;
    if (r.Outcome == Step::Failed) return WriteFailed(stop, std::move(r.Failure));
    if (!same) return Changed;
  }
  return std::nullopt;
}

// The waits, the lock and the whole-file read over the file calls.
#include "userfile/file_rules.h"

std::string HeldElsewhereSentence(FileCalls& calls, const std::string& path, int code) {
  return path + " is held by another program (" + calls.HoldingWays() +
         "), so it could not be opened: " + calls.Words(code) + ".";
}

bool PauseForLock(FileCalls& calls, const StopControl& stop) {
  if (stop.StopRequestedNow()) return false;
  calls.Pause(LockStepMs);
  return !stop.StopRequestedNow();
}

LockResult LockWholeFile(FileCalls& calls, const StopControl& stop, FileId file, LockKind kind,
                         int waitMs) {
  for (int waited = 0;; waited += LockStepMs) {
    LockResult result = calls.TryLock(file, kind);
    if (result != LockResult::HeldElsewhere) return result;
    if (waited >= waitMs) return LockResult::HeldElsewhere;
    if (!PauseForLock(calls, stop)) return LockResult::Interrupted;
  }
}

int ReadWhole(FileCalls& calls, FileId file, uint8_t* into, size_t room, size_t& count) {
  return calls.ReadAt(file, into, room, 0, count);
}

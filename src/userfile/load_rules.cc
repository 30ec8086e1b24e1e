// The load's sentences and limits that every system shares.
#include "userfile/load_rules.h"

#include "userfile/check_places.h"
#include "userfile/host_failure.h"
#include "userfile/path_words.h"
#include "userfile/table_bytes.h"

// Decides when a load stops rereading a changing file, and builds the failures that the load
// reports. ReadUntilStill does no file work itself: reading and waiting come in as callbacks, and
// its own give-up goes through LoadFailed, so a pending stop outranks it. The builders below keep
// no state; they only put words, an error number and a place together.
LoadResult LoadFailed(const StopControl& stop, IoResult failure) {
  if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}, {}};
  return {LoadOutcome::Failed, std::move(failure), {}};
}

LoadResult ReadUntilStill(const StopControl& stop, const std::string& path,
                          const std::function<LoadResult(Read&)>& readOnce,
                          const std::function<bool()>& pause) {
  for (int attempt = 1;; ++attempt) {
    // Starts as Moving on each pass, so a read that reports nothing is repeated, not accepted.
    Read read = Read::Moving;
    if (LoadResult r = readOnce(read); r.Outcome != LoadOutcome::Loaded) return r;
    if (read == Read::Still) return {};
    // Tested before the pause, so the last read is followed by no wait: 6 reads have at most 5
    // waits between them.
    if (attempt == LoadAttempts) return LoadFailed(stop, KeepsChangingFailure(path));
    for (int step = 0; step < LoadPauseSteps; ++step)
      if (!pause()) return {LoadOutcome::Interrupted, {}, {}};
  }
}

IoResult KeepsChangingFailure(const std::string& path) {
  return Failure(error_number::ShortRead, place::LoadSettle, path + " keeps changing; try again.");
}

IoResult TooManyRecordsFailure(const std::string& path, long long fileSize) {
  long long records = fileSize / RecordSize;
  // The size may disagree with the bytes read, and division drops a partial record; a size worth
  // exactly MaxUsers records is reported as MaxUsers + 1, so the sentence never contradicts its
  // own limit.
  if (records <= MaxUsers) records = MaxUsers + 1;
  return Failure(error_number::TooManyRecords, place::LoadCount,
                 path + " holds " + std::to_string(records) +
                     " records; this editor takes at most " + std::to_string(MaxUsers) + ".");
}

IoResult MissingFileFailure(const std::string& path, bool folderGone) {
  bool bareName = IsBareName(path);
  if (folderGone) {
    if (bareName)
      return Failure(error_number::PathNotFound, place::LoadOpen,
                     "the current folder no longer exists, so " + path + " cannot be found.");
    return Failure(
        error_number::PathNotFound, place::LoadOpen,
        "the folder " + FolderAsGiven(path) + " does not exist, so " + path + " cannot be found.");
  }
  return Failure(error_number::FileNotFound, place::LoadOpen,
                 path + " was not found" + (bareName ? " in the current folder." : "."));
}

std::string OpenForWords(const std::string& path, LoadAccess access) {
  // Has no closing period, because SystemFailure appends a colon, the system's words and the
  // period.
  return "could not open " + path +
         (access == LoadAccess::ReadOnly ? " for reading" : " for reading and writing");
}

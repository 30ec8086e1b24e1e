// The rules of the load that every system follows: how often a file that a
// writer changes is read again, how long it must have stood still, and the
// sentences of the load's own failures.
#pragma once

#include <functional>
#include <string>

#include "userfile/io_result.h"
#include "userfile/stop_control.h"
#include "userfile/user_file.h"

// A file that a writer changes while it is read is read again, a few times
// within about a second, with this many pauses of LockStepMs between reads.
constexpr int LoadAttempts = 6;
constexpr int LoadPauseSteps = 1;

// How long a file must have been left alone to count as standing still: a
// writer that cuts the file and writes it anew may be caught between the
// two with the same size and times before and after the read.
constexpr int StillMs = 2 * LockStepMs;

// A call that fails while a stop is pending (most often interrupted by it)
// counts as the stop: the program is ending anyway, and nothing was
// committed.
LoadResult LoadFailed(const StopControl& stop, IoResult failure);

// What one read of the file found: that the file stood still while it was
// read, or that a writer moved it.
enum class Read { Still, Moving };

// Reads the file again, after a pause, for as long as a writer moves it
// during the read, up to LoadAttempts reads. readOnce reads it once and
// says how it stood; its own failure ends the load. pause waits one step
// and is false if the program asked to stop meanwhile. Loaded once a read
// found the file still; else how the load ends ("keeps changing", or the
// stop).
LoadResult ReadUntilStill(const StopControl& stop, const std::string& path,
                          const std::function<LoadResult(Read&)>& readOnce,
                          const std::function<bool()>& pause);

// A file that never stood still for LoadAttempts reads.
IoResult KeepsChangingFailure(const std::string& path);

// A file of more records than the table holds: fileSize its bytes.
IoResult TooManyRecordsFailure(const std::string& path, long long fileSize);

// No file under the name: folderGone when the folder the path names is
// not there either.
IoResult MissingFileFailure(const std::string& path, bool folderGone);

// What the load's open tried, for its sentence: "could not open PATH ...".
std::string OpenForWords(const std::string& path, LoadAccess access);

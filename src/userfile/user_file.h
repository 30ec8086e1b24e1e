// Loading the user file into the user table, and writing the table back.
// Every file operation is checked as soon as it returns; the first failure
// ends the function and is handed back for the failure path.
//
// The load resolves the file once: its folder (kept open), its name there,
// its identity and the bytes read. Every write-back works on that folder and
// name, never through a link or special file that appeared since, and
// compares the file with what was loaded before it writes anything.
#pragma once

#include <csignal>
#include <string>

#include "userfile/io_result.h"

constexpr const char* UserFileName = "QUIZMAR.USR";

// The user file as the operator names it; every sentence about the file
// names it so. QUIZMAR.USR in the current folder unless the program sets
// another path before the load.
extern const char* UserFilePath;

// How long a write-back waits for another program's lock on the file.
constexpr int LockWaitMs = 3000;

// Hands the file layer the flag that asks it to stop (set by the program's
// signal handlers). The load and the write-back look at it between records
// and after every interrupted call.
void SetStopFlag(const volatile std::sig_atomic_t* flag);

enum class LoadOutcome {
  Loaded,
  Interrupted,  // the stop flag was set; the table holds nothing usable
  Failed,       // Failure says why
};

struct LoadResult {
  LoadOutcome Outcome = LoadOutcome::Loaded;
  IoResult Failure;
};

// How the load opens the file: for the editor it must be writable even to be
// viewed; the listing and the export only read it.
enum class LoadAccess { ReadWrite, ReadOnly };

// Reads every record of the user file into slots 1 to RecordCount, clears
// their Deleted marks and remembers the file for the write-backs.
LoadResult LoadUserFile(LoadAccess access = LoadAccess::ReadWrite);

// Bytes after the last whole record in the file as loaded; a write-back
// does not keep them.
int LoadedTrailingBytes();

// When true, a write-back first keeps the old file's bytes as the backup
// (UserFileBackupPath), replacing an older backup. A backup that cannot be
// made is a failure of the write-back: nothing is written.
extern bool KeepBackup;

// The backup's path, as sentences name it: beside the file, its extension
// replaced by .BAK (beside the file itself when the path is a link).
std::string UserFileBackupPath();

enum class WriteBackMode {
  CompareFirst,     // write only if the file is the one loaded, as loaded
  WaitForLock,      // the same, after waiting LockWaitMs for a lock held elsewhere
  OverwriteAnyway,  // the operator saw the warning: replace what the name holds now
};

enum class WriteBackOutcome {
  Written,
  ChangedOnDisk,  // the file is not what was loaded; nothing written
  Locked,         // another program holds a lock on it; nothing written
  Interrupted,    // the stop flag was set before anything was committed
  Failed,         // Failure says why
};

struct WriteBackResult {
  WriteBackOutcome Outcome = WriteBackOutcome::Written;
  IoResult Failure;
};

// Replaces the file's records with those of the unmarked slots, in slot
// order, and clears Modified. Either the old file or the new one is left,
// never a mix; a file replaced by rename keeps its owner, group, mode and
// extended attributes, or it is rewritten in place instead.
WriteBackResult WriteUserTable(WriteBackMode mode);

// The file's name within its folder, as the load resolved it (QUIZMAR.USR
// unless a link or a path says otherwise); for the operator's questions.
const char* UserFileBaseName();

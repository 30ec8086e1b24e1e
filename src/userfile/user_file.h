// Loading the user file into the user table, and writing the table back.
// Every file operation is checked as soon as it returns; the first failure
// ends the function and is handed back for the failure path.
//
// The load resolves the file once: its folder (kept open), its name there,
// its identity and the bytes read. Every write-back works on that folder and
// name, never through a link or special file that appeared since, and
// compares the file with what was loaded before it writes anything.
//
// The rules are written once, over the file calls of file_calls.h that each
// system fills in. The work is split by job: user_file.cc (the object and
// its paths), remembered_file.h (the file as the load resolved it),
// load_user_file.cc (the load) and write_back.cc (the write-back, with the
// files its steps name in write_back_steps.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "signals/stop_flag.h"
#include "userfile/file_calls.h"
#include "userfile/io_result.h"
#include "userfile/stop_control.h"
#include "userfile/user_table.h"

constexpr const char* UserFileName = "QUIZMAR.USR";

// How long a write-back waits for another program's lock on the file.
constexpr int LockWaitMs = 3000;

// The user file as the operator named it and as the load resolved it: the
// folder (kept open), the name there, its identity and the bytes read. The
// program owns one for the whole run; every write-back works on what it
// remembers. Not copyable: it holds the folder open.
class UserFile {
 public:
  // path: as the operator names it (QUIZMAR.USR in the current folder by
  // default); every sentence about the file names it so. keepBackup: the
  // session's first write-back first keeps the old file's bytes as the
  // backup (BackupPath), replacing an older backup, and later write-backs
  // leave it as the file stood before the session; a backup that cannot be made is a failure of
  // the write-back, and nothing is written. stopFlag: set from a signal
  // handler, it asks the load and the write-back to stop at their next
  // record or interrupted call; null: never stop. makeCalls: the file calls
  // everything is done through; empty for the system's own (tests hand in
  // calls that fail on purpose).
  explicit UserFile(std::string path = UserFileName, bool keepBackup = false,
                    const StopFlag* stopFlag = nullptr, const FileCallsMaker& makeCalls = {});
  ~UserFile();
  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;

  const std::string& Path() const;
  bool KeepsBackup() const;
  // poll: called at every step of the load's and the write-back's waits (a
  // lock held elsewhere, a file that keeps changing); see StopPoll.
  void SetStopPoll(StopPoll poll);

  // The last part of the path as the operator named it (QUIZMAR.USR unless
  // the path says otherwise); for the operator's questions.
  const char* BaseName() const;
  // The backup's path, as sentences name it: beside the file, its extension
  // replaced by .BAK (beside the file itself when the path is a link).
  std::string BackupPath() const;
  // Bytes after the last whole record in the file as loaded; a write-back
  // does not keep them.
  int TrailingBytes() const;

  // The remembered file, its buffers and the stop control, for the file
  // layer's own code; defined in user_file_state.h.
  struct State;
  State& Internals() { return *state_; }

 private:
  std::unique_ptr<State> state_;  // allocated once, by the constructor
};

enum class LoadOutcome {
  Loaded,
  Interrupted,  // the stop flag was set; the table holds nothing usable
  Failed,       // Failure says why
};

struct LoadResult {
  LoadOutcome Outcome = LoadOutcome::Loaded;
  IoResult Failure;
  // What the load found and did besides (a write-back cut off, its old
  // records put back), for the operator before anything else; or empty.
  std::string Notice;
};

// How the load opens the file: for the editor it must be writable even to be
// viewed; the listing and the export only read it.
enum class LoadAccess { ReadWrite, ReadOnly };

// Reads every record of the user file into slots 1 to RecordCount of the
// table, clears their Deleted marks and remembers the file for the
// write-backs.
LoadResult LoadUserFile(UserFile& file, UserTable& table,
                        LoadAccess access = LoadAccess::ReadWrite);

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
WriteBackResult WriteUserTable(UserFile& file, UserTable& table, WriteBackMode mode);

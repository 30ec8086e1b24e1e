// The import's repair: a user file the load cannot take (missing, shorter
// than one record, or longer than MaxUsers records) is written anew from the
// table, where a write-back, which compares with a file loaded, cannot go.
#pragma once

#include <optional>

#include "userfile/io_result.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

enum class FileDamage {
  Missing,  // no file under the name, in a folder that exists
  Short,    // empty, or shorter than one record
  TooLong,  // more than MaxUsers records
};

// The damage a failed load found, when it is one that a repair may mend.
std::optional<FileDamage> RepairableDamage(const IoResult& loadFailure);

enum class RepairOutcome {
  Written,
  NotRepairable,  // the name holds something else (a link to nothing, a folder): nothing written
  ChangedOnDisk,  // a file appeared, or the file was mended meanwhile: nothing written
  Locked,         // another program holds a lock on it: nothing written
  Interrupted,    // the stop flag was set before anything was committed
  Failed,         // Failure says why
};

struct RepairResult {
  RepairOutcome Outcome = RepairOutcome::Written;
  IoResult Failure;
  long long OldSize = 0;  // the damaged file's bytes when it was replaced
};

// Writes the unmarked slots of the table as the file, in slot order. A file
// that is missing is created with mode 0666 less the umask, and only where
// the name still holds nothing: nothing that appeared meanwhile is replaced.
// A damaged file is locked as a write-back locks it, and replaced (keeping
// its owner, group and mode, and first kept as the backup with --backup)
// only if, under the lock, the name still leads to it and it is still too
// short or too long to load.
RepairResult RepairUserFile(UserFile& file, const UserTable& table, FileDamage damage);

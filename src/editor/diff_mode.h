// --diff: the change listing from another version of the records (a user
// file such as the backup, or a CSV or JSON export) to the user file,
// answered as diff and cmp answer: status 0 when they hold the same
// records, 1 when they differ, 2 or more for trouble.
#pragma once

#include "editor/run_end.h"
#include "signals/stop_flag.h"
#include "transfer/transfer_format.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

struct DiffRequest {
  const char* OtherPath = nullptr;  // "-": standard input, an export
  bool OtherIsExport = false;       // else a user file
  transfer::TransferFormat Format = transfer::TransferFormat::Csv;  // of an export
};

// Loads both read only and lists what changed, the records matched by
// their place in the file. The tables are the run's: one for each file.
// stop: for the read of an export, which a set flag ends as a stop; the
// diff only reads, so main leaves its signals their own actions and no
// handler sets the flag here (a Ctrl-C ends the run at once).
RunEnd RunDiff(UserFile& file, UserTable& table, UserTable& otherTable, const DiffRequest& request,
               const StopFlag& stop);

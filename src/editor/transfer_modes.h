// The modes that need no terminal: the listing, the export and the import.
// Each returns how the run ended; a failure on the user file ends it with
// the run-time error report, as in the editor.
#pragma once

#include "editor/run_end.h"
#include "signals/stop_flag.h"
#include "transfer/record_selection.h"
#include "transfer/transfer_format.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

// The records that the listing and the export show.
struct ShownRecords {
  transfer::RecordSelection Selection;
  // The --find text as typed, for the sentence when no name contains it.
  const char* FindTextAsGiven = nullptr;
  const char* PlayedBeforeAsGiven = nullptr;
  bool ByteOrderMark = false;  // a CSV export begins with the UTF-8 byte order mark
};

// Prints the records as a table on standard output; reads the file only.
// When --find or --played-before leave no record, says so and ends with
// status 201, with nothing on standard output.
RunEnd RunList(UserFile& file, UserTable& table, const ShownRecords& shown);

// Writes the records to standard output as CSV or JSON; reads the file
// only. When --find leaves no record, as RunList.
RunEnd RunExport(UserFile& file, UserTable& table, transfer::TransferFormat format,
                 const ShownRecords& shown);

// What a run that changes the file says of its changes: the change
// listing (transfer/change_listing.h) on standard output.
struct ChangeReport {
  bool DryRun = false;   // only the listing; the file is read, never locked after the load
  bool Verbose = false;  // the listing after the write-back
};

// Replaces the file's records with those of the import file at path, when
// every one of them is good, through the editor's write-back. stop: the
// flag that the program's signal handlers set, the one the user file was
// given; once it is set, the import ends as a stop (RunEnd::ByBreak) before
// anything is committed.
RunEnd RunImport(UserFile& file, UserTable& table, const char* path,
                 transfer::TransferFormat format, const ChangeReport& report, const StopFlag& stop);

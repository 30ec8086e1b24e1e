// The modes that need no terminal: the listing, the export and the import.
// Each returns how the run ended; a failure on the user file ends it with
// the run-time error report, as in the editor.
#pragma once

#include "editor/run_end.h"
#include "transfer/transfer_format.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

// Prints every record as a table on standard output; reads the file only.
RunEnd RunList(UserFile& file, UserTable& table);

// Writes every record to standard output as CSV or JSON; reads the file only.
RunEnd RunExport(UserFile& file, UserTable& table, transfer::TransferFormat format);

// Replaces the file's records with those of the import file at path, when
// every one of them is good, through the editor's write-back.
RunEnd RunImport(UserFile& file, UserTable& table, const char* path,
                 transfer::TransferFormat format);

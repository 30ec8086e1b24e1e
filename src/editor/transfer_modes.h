// The modes that need no terminal: the listing, the export and the import.
// Each returns the exit status; a failure on the user file ends the program
// through the run-time error stop, as in the editor.
#pragma once

#include "transfer/record_fields.h"

// Prints every record as a table on standard output; reads the file only.
int RunList();

// Writes every record to standard output as CSV or JSON; reads the file only.
int RunExport(transfer::TransferFormat format);

// Replaces the file's records with those of the import file at path, when
// every one of them is good, through the editor's write-back.
int RunImport(const char* path, transfer::TransferFormat format);

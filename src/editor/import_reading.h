// Reading a CSV or JSON export, for --import and for --diff with an export:
// the whole file (or standard input), checked record by record.
#pragma once

#include <string>

#include "signals/stop_flag.h"
#include "transfer/record_import.h"
#include "transfer/transfer_format.h"

enum class ImportRead { Read, Failed, Interrupted };

// The file at path as sentences name it: "standard input" for "-".
std::string ImportName(const char* path);

// Reads and checks the file at path ("-": standard input); says why on
// standard error, naming it by ImportName, when it cannot be read. The
// records' faults are in outcome.
// A stop (stop set) ends it as Interrupted, even when the input then ends.
ImportRead ReadImport(const char* path, transfer::TransferFormat format,
                      transfer::ImportOutcome& outcome, const StopFlag& stop);

// Says the records' faults on standard error, each after the file's name,
// and how many more there were.
void SayImportFaults(const std::string& name, const transfer::ImportOutcome& outcome);

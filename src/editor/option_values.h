// The values of the command line's options, each read on its own: the
// formats, numbers, dates and the parts of --set and --delete. For the
// command line's reader; the run checks what these name in the file.
#pragma once

#include <string_view>

#include "editor/command_line.h"
#include "transfer/transfer_format.h"

namespace option_values {

// "csv" or "json".
bool ParseFormat(const char* text, transfer::TransferFormat& format);
// The format by the file name's extension, .csv or .json in either case.
bool FormatByExtension(std::string_view path, transfer::TransferFormat& format);
// A whole number in decimal; one far beyond the range of long long is
// taken as its nearest end, for a record number that clamps anyway.
bool ParseWholeNumber(const char* text, long long& number);
// "all" in any letter case, or anything else as a record number to check.
RecordTarget ParseRecordTarget(std::string_view text);
// RECORD:FIELD=VALUE, split at the first ":" and the first "=" after it;
// false when either is missing.
bool ParseFieldChange(const char* text, FieldChange& change);

}  // namespace option_values

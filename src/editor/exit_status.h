// The program's own exit statuses. A run-time error stop exits with its
// error number instead (failure.h), and Ctrl-C with 255; these lie above
// every number that the run-time error stop can give.
#pragma once

namespace exit_status {
constexpr int Success = 0;
constexpr int UsageError = 200;     // the command line is wrong; nothing was opened
constexpr int NoRecordFound = 201;  // no name contains the --find text; nothing was written
constexpr int ImportRefused = 202;  // the import file could not be read or has faults
constexpr int OutputFailed = 203;   // standard output could not be written
}  // namespace exit_status

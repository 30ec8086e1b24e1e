// The program's own exit statuses. A run-time error stop exits with its
// error number instead (failure.h); the statuses from 200 on lie above
// every number that the run-time error stop can give.
#pragma once

namespace exit_status {
constexpr int Success = 0;
constexpr int NotATerminal = 1;  // the editor needs a terminal it knows
// --diff answers as diff and cmp do: 0 the same records, 1 they differ, and
// trouble never below 2.
constexpr int Differ = 1;
constexpr int DiffTrouble = 2;
constexpr int UsageError = 200;     // the command line is wrong; nothing was opened
constexpr int NoRecordFound = 201;  // no name contains the --find text; nothing was written
constexpr int ImportRefused = 202;  // the import file could not be read or has faults
constexpr int OutputFailed = 203;   // standard output could not be written
constexpr int Break = 255;          // Ctrl-Break, or a signal that ends the program
}  // namespace exit_status

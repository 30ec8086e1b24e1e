// The program's failure path. A failed check becomes a RunEnd that travels
// up to main; main then writes the run-time error report or the Ctrl-Break
// line, with the terminal already given back.
#pragma once

#include "editor/run_end.h"
#include "userfile/io_result.h"
#include "userfile/user_file.h"

// The end of the run when the operation failed; nothing when it succeeded.
MaybeEnd CheckIo(const IoResult& result);
// The same for the load and the write-back; one that stopped because
// Ctrl-Break was pressed ends the run as Ctrl-Break does. The load's notice,
// if it has one, is said on standard error here.
MaybeEnd CheckIo(const LoadResult& result);
MaybeEnd CheckIo(const WriteBackResult& result);

// Where the run-time error line goes. The editor writes it to standard
// output, on the terminal it has given back; the listing and the export write
// it to standard error, because their standard output is the data.
enum class ReportStream { StandardOutput, StandardError };

// Writes "Runtime error NNN at SSSS:OOOO." and a line feed to the report
// stream and a line saying what went wrong to standard error; returns the
// exit status, the error number's low 8 bits.
int RuntimeErrorStop(const IoResult& result, ReportStream stream = ReportStream::StandardOutput);

// Writes the run's last words, if it has any, and returns its exit status.
// After Ctrl-Break the last words are "^C" and a line end, on standard
// output when it is a terminal.
int FinishRun(const RunEnd& end, ReportStream stream = ReportStream::StandardOutput);

// The program's one failure path: a failed check ends the program with the
// run-time error report on standard output and the error number as status.
#pragma once

#include "userfile/io_result.h"
#include "userfile/user_file.h"

// Stops the program through RuntimeErrorStop if the operation failed.
void CheckIo(const IoResult& result);
// The same for the load and the write-back; one that stopped because
// Ctrl-Break was pressed ends the program as Ctrl-Break does.
void CheckIo(const LoadResult& result);
void CheckIo(const WriteBackResult& result);

// Gives the terminal back, writes "Runtime error NNN at SSSS:OOOO." and a
// line on standard error saying what went wrong, and exits.
[[noreturn]] void RuntimeErrorStop(const IoResult& result);

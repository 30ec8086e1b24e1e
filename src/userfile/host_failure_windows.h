// How a failed Windows call of the file layer becomes an IoResult: the
// run-time error number from the one table of Windows error codes, and the
// system's own words for the code, as HostFailure gives them for errno.
#pragma once

#include <string>

#include "userfile/error_numbers.h"
#include "userfile/host_failure.h"
#include "userfile/io_result.h"

// The run-time error number for a failed Windows call with this code.
int ErrorNumberForWindowsError(unsigned long code, FileOperation operation);

// The system's message for the code in UTF-8, without its closing period
// and line end.
std::string SystemMessage(unsigned long code);

inline IoResult WindowsFailure(unsigned long code, FileOperation operation, CheckPlace where,
                               const std::string& what) {
  return Failure(ErrorNumberForWindowsError(code, operation), where,
                 what + ": " + SystemMessage(code) + ".");
}

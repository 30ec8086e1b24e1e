// How a failed check of the file layer becomes an IoResult: the run-time
// error number, the check's place and one sentence for the operator.
#pragma once

#include <cstring>
#include <string>
#include <utility>

#include "userfile/error_numbers.h"
#include "userfile/io_result.h"

inline IoResult Failure(int errorNumber, CheckPlace where, std::string detail) {
  return IoResult{errorNumber, where, std::move(detail), {}};
}

// A host call that failed with err: the sentence is what could not be done,
// then the host's own words for err.
inline IoResult HostFailure(int err, FileOperation operation, CheckPlace where,
                            const std::string& what) {
  return Failure(ErrorNumberForErrno(err, operation), where,
                 what + ": " + std::strerror(err) + ".");
}

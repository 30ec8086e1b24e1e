// How a failed check of the file layer becomes an IoResult: the run-time
// error number, the check's place and one sentence for the operator. A
// failed system call's sentence is SystemFailure's (file_rules.h).
#pragma once

#include <string>
#include <utility>

#include "userfile/error_numbers.h"
#include "userfile/io_result.h"

inline IoResult Failure(int errorNumber, CheckPlace where, std::string detail) {
  return IoResult{errorNumber, where, std::move(detail), {}};
}

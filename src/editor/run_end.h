// How a run of the program ends, handed up from whatever layer ended it to
// main, which alone writes the last words and exits with the status.
#pragma once

#include <optional>

#include "userfile/io_result.h"

struct RunEnd {
  enum class How {
    Status,        // ends with Status; anything to say has been said
    Break,         // Ctrl-Break: "^C" and exit status 255
    RuntimeError,  // a failed check: the run-time error report of Failure
  };
  How Kind = How::Status;
  int Status = 0;
  IoResult Failure;

  static RunEnd WithStatus(int status) { return {How::Status, status, {}}; }
  static RunEnd ByBreak() { return {How::Break, 0, {}}; }
  static RunEnd ByFailure(IoResult failure) { return {How::RuntimeError, 0, std::move(failure)}; }
};

// What a step that may end the run returns: nothing while the run goes on.
using MaybeEnd = std::optional<RunEnd>;

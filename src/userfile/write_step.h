// What a step of a write-back hands back, on every system: Done, Refused
// (nothing changed: try the next strategy), Changed (the file changed under
// the lock after it was checked: nothing written), Interrupted (the program
// asked to stop) or Failed with the IoResult.
#pragma once

#include <utility>

#include "userfile/io_result.h"
#include "userfile/stop_control.h"
#include "userfile/user_file.h"

enum class Step { Done, Refused, Changed, Interrupted, Failed };

struct StepResult {
  Step Outcome = Step::Done;
  IoResult Failure;
};

inline StepResult StepFailed(IoResult failure) {
  return {Step::Failed, std::move(failure)};
}

// A failure while a stop is pending (most often EINTR) counts as the stop:
// the program is ending anyway, and nothing was committed.
inline WriteBackResult WriteFailed(const StopControl& stop, IoResult failure) {
  if (stop.StopRequested()) return {WriteBackOutcome::Interrupted, {}};
  return {WriteBackOutcome::Failed, std::move(failure)};
}

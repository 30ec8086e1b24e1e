// The stop control through which the program's stop flag lets a long load
// or write-back end early, and the step of the waits that look at it.
#pragma once

#include <functional>
#include <utility>

#include "signals/stop_flag.h"

// What the file layer's waits call at every step, at least every LockStepMs:
// it looks for a stop that no signal brings (Ctrl-C typed at a terminal in
// raw mode, read as a key) and sets the stop flag when it finds one. It
// must not block, throw or draw.
using StopPoll = std::function<void()>;

// Whether the load or the write-back should stop early. The program hands in
// a flag that its signal handlers set; a commit under way is not stopped.
class StopControl {
 public:
  // flag: set from a signal handler to ask for the stop. Null: never stop.
  explicit StopControl(const StopFlag* flag) : flag_(flag) {}

  // True once the flag is set, unless a commit is under way.
  bool StopRequested() const { return !committing_ && flag_ != nullptr && *flag_ != 0; }
  // The same, after giving the program a chance to notice a stop that no
  // signal brings (Ctrl-C typed at a raw terminal): for the waits, which
  // call it at every step.
  bool StopRequestedNow() const {
    if (poll_) poll_();
    return StopRequested();
  }
  void SetPoll(StopPoll poll) { poll_ = std::move(poll); }

  // Between these two calls the write-back has begun to replace the file and
  // must finish: the stop flag is not looked at, and interrupted calls are
  // always retried.
  void BeginCommit() { committing_ = true; }
  void EndCommit() { committing_ = false; }

 private:
  const StopFlag* flag_;
  StopPoll poll_;
  bool committing_ = false;
};

// How often a wait for another program's lock, or for a file it holds,
// tries again and looks at the stop flag.
constexpr int LockStepMs = 50;

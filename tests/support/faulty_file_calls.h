// File calls for the tests: the system's own, wrapped so that a test can
// count the calls a path makes, fail the N-th of them with the answer it
// chooses, or let another writer change the file just before it; and whose
// pauses are instant (the clock moves on by the pause instead), so that the
// load's settle wait costs no time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "userfile/file_calls.h"

enum class Fault {
  None,
  NoSpace,        // the call fails as on a full disk
  HeldElsewhere,  // an open or a lock: another program holds the file
  Changed,        // another writer changes the file, then the call goes ahead
  Killed,         // the program dies at the call: from it on no call has any effect
};

// What the wrapped calls do; the test keeps it and may change it between
// a load and a write-back.
struct FaultPlan {
  Fault Kind = Fault::None;
  int FailCall = 0;   // the call (from 1) that the fault hits; 0: none
  int CallsMade = 0;  // calls counted since the plan was last armed
  // For Fault::Changed: what the other writer does.
  std::function<void()> OtherWriter;
  // Status and StatusInFolder show no times, as a file system whose clock is
  // too coarse to show a change made within one tick of it.
  bool HideTimes = false;
  // Every call's name, in order, for a failing test's message.
  std::string Trace;
  // The name of the call the fault hit; empty until it has.
  std::string HitCall;

  void Arm(Fault kind, int failCall) {
    Kind = kind;
    FailCall = failCall;
    CallsMade = 0;
    Trace.clear();
    HitCall.clear();
  }
};

// A maker for UserFile: the system's calls, under the plan. plan must
// outlive the UserFile.
FileCallsMaker FaultyFileCalls(FaultPlan& plan);

// A maker for UserFile: the system's calls with instant pauses.
FileCallsMaker InstantPauseFileCalls();

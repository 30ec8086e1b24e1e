// The type of a flag that asks a long operation to stop: set from a signal
// handler, or on Windows from the thread the console runs its control
// handler on, and read by the program between its steps.
#pragma once

#include <atomic>

using StopFlag = std::atomic<int>;
// A lock-free atomic is the one kind a signal handler may set.
static_assert(StopFlag::is_always_lock_free);

// What a running process has used so far, read from /proc.
#pragma once

#include <sys/types.h>

// User and system processor time, in clock ticks.
long CpuTicks(pid_t pid);
// The peak resident set size (VmHWM), in KiB.
long PeakMemoryKiB(pid_t pid);

// What a running process has used so far, and what it is doing now, read
// from /proc.
#pragma once

#include <sys/types.h>

#include <vector>

// User and system processor time, in clock ticks.
long CpuTicks(pid_t pid);
// The peak resident set size (VmHWM), in KiB.
long PeakMemoryKiB(pid_t pid);
// A field of /proc/PID/smaps_rollup in KiB ("Private_Dirty", "Pss"), or -1.
long MemoryFigureKiB(pid_t pid, const char* field);
// The times the process's main thread was switched out (voluntarily or
// not) so far, from /proc/PID/status, or -1.
long ContextSwitches(pid_t pid);
// The process's state letter ('R', 'S', ...) from /proc/PID/stat.
char ProcessState(pid_t pid);
// The write system calls made so far (syscw of /proc/PID/io), or -1.
long WriteCalls(pid_t pid);
// Whether the process is in a read(2) of descriptor fd now, waiting in it or
// held at its entry (/proc/PID/syscall); under valgrind, the program's read.
bool InReadOf(pid_t pid, int fd);
// The process's children now (/proc/PID/task/PID/children), oldest first.
// A program that forks helpers of its own, as strace does to probe ptrace
// before it starts its command, lists them here while they live.
std::vector<pid_t> ChildrenOf(pid_t pid);
// The first of ChildrenOf(pid), or -1 when it has none.
pid_t FirstChildOf(pid_t pid);

/*
 * Takes its figures from the text files that Linux keeps under /proc. Each function opens its file
 * anew, so an answer is a snapshot, and two answers may come from different moments. Labelled
 * values are found by a match at the start of a line, while those in the stat file go by their
 * position after the command name.
 */
#include "support/process_usage.h"

#include <sys/syscall.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {
// A field of /proc/PID/stat, 1-based as proc(5) numbers them.
long ProcStat(pid_t pid, int field) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it do not.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string value;
  // Counting starts at 3 because the process ID and the command name were cut off: in "42 (a b) S
  // 1", field 3 is S and field 4 is 1. The cut is at the last parenthesis, as the name may hold
  // one itself.
  for (int i = 3; fields >> value; ++i)
    if (i == field) return std::stol(value);
  return 0;
}
}  // namespace

long CpuTicks(pid_t pid) {
  // Fields 14 and 15 are user and system time; the times of waited-for children, in 16 and 17,
  // stay out.
  return ProcStat(pid, 14) + ProcStat(pid, 15);
}

long PeakMemoryKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // stol skips the blanks after the label and stops before the unit, so "VmHWM:   5120 kB" gives
  // 5120.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

long MemoryFigureKiB(pid_t pid, const char* field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  // The colon keeps "Pss" from matching a longer label such as "Pss_Dirty:".
  std::string line, prefix = std::string(field) + ":";
  while (std::getline(rollup, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

long WriteCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(io, line))
    if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long total = 0;
  int found = 0;
  while (std::getline(status, line)) {
    for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      // The match must be at position 0, since "nonvoluntary_ctxt_switches:" contains the other
      // label and would count twice.
      if (line.rfind(field, 0) != 0) continue;
      total += std::stol(line.substr(std::string(field).size()));
      ++found;
    }
  }
  // One line alone would give a total that is too small, so both must have been found.
  return found == 2 ? total : -1;
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

bool InReadOf(pid_t pid, int fd) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;  // the first argument, in hexadecimal
  // "running", or -1 outside a system call, reads as no number.
  if (!(syscall >> number >> first)) return false;
  // read takes its descriptor as the first argument; base 16 accepts the 0x prefix, so "0x3" is
  // descriptor 3.
  return number == SYS_read && std::stol(first, nullptr, 16) == fd;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  std::vector<pid_t> pids;
  // The list belongs to the main thread's task, so children forked by other threads are not in it.
  for (pid_t child; children >> child;) pids.push_back(child);
  return pids;
}

pid_t FirstChildOf(pid_t pid) {
  std::vector<pid_t> children = ChildrenOf(pid);
  return children.empty() ? -1 : children.front();
}

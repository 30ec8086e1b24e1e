// fork, exec and wait4: wait4 gives the child's own peak memory.
#include "command_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Forks a child wired to two pipes, drains both until they close, and only then reaps it, so
// status, time and peak memory all describe the finished run. A pipe that can't be made leaves
// status at -1.
TimedRun RunTimed(const std::vector<std::string>& argv, const std::string& folder) {
  TimedRun run;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
  auto started = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int none = open("/dev/null", O_RDONLY);
    if (chdir(folder.c_str()) != 0 || none < 0) _exit(120);
    dup2(none, STDIN_FILENO);
    // dup2 copies don't inherit O_CLOEXEC, so the program keeps descriptors 0 to 2 while the
    // pipe's original ends close at execv.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(121);
  }
  // While the parent held a write end, read would never report end of file and the loop would not
  // finish.
  close(out[1]);
  close(err[1]);
  struct pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int openEnds = 2;
  char buffer[65536];
  while (openEnds > 0 && poll(ends, 2, -1) > 0) {
    for (struct pollfd& end : ends) {
      if (end.fd < 0 || end.revents == 0) continue;
      ssize_t n = read(end.fd, buffer, sizeof buffer);
      if (n > 0 && end.fd == err[0]) run.errorText.append(buffer, static_cast<size_t>(n));
      if (n <= 0) {
        close(end.fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        end.fd = -1;
        --openEnds;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  run.peakKiB = usage.ru_maxrss;
  // Exit status 3 stays 3; death by signal 9 gives 1009.
  run.status = WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  return run;
}

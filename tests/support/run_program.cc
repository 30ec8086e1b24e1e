/*
 * Starts a program in a forked child with its standard streams redirected, collects its output
 * through two pipes until both reach their end, and only then waits for its exit status. Reading
 * both pipes in one poll loop keeps the child from blocking on a full pipe while the parent
 * listens to the other.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      OutputEnd output) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  // With no reader, the first write to the pipe fails with EPIPE.
  if (output == OutputEnd::ReaderGone) close(out[0]);
  pid_t pid = fork();
  if (pid == 0) {
    // The child starts with SIGPIPE's default action, whatever the test's is.
    signal(SIGPIPE, SIG_DFL);
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (output != OutputEnd::ReaderGone) close(out[0]);
    close(err[0]);
    if (output == OutputEnd::Closed) close(1);
    // The folder changes before execv, so a relative program path is looked up from there. A
    // failure here or in execv ends the child with 127.
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must give up its copies of the write ends, or the reads below would never see the
  // end of the output.
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  // poll skips a negative descriptor, which is also how a finished pipe is retired in the loop.
  if (output == OutputEnd::ReaderGone) out[0] = -1;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = output == OutputEnd::ReaderGone ? 1 : 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // A read of 0 bytes means that the last writer has closed the pipe; an error ends this
        // stream as well.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  return run;
}

bool UnderValgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

/*
 * Runs test code in a forked copy of the process and folds the way it ended into one number, with
 * helpers that give up root inside that copy.
 */
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body() & 0xFF);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

bool DropToNobody() {
  if (geteuid() != 0) return false;
  gid_t groups[] = {static_cast<gid_t>(NobodyGid)};
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  return setgroups(1, groups) == 0 && setgid(NobodyGid) == 0 && setuid(NobodyUid) == 0;
}

bool DropToNobodyInGroup(int gid) {
  if (geteuid() != 0) return false;
  gid_t groups[] = {static_cast<gid_t>(NobodyGid), static_cast<gid_t>(gid)};
  return setgroups(2, groups) == 0 && setgid(NobodyGid) == 0 && setuid(NobodyUid) == 0;
}

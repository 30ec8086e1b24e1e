// Runs a piece of a test in a forked child, for limits and identities that
// must not touch the test process itself (a file-size limit, another user).
#pragma once

#include <functional>

// Runs body in a child and returns its result as the child's exit status
// (0 to 255), or 1000 + the signal number if the child was killed.
int RunInChild(const std::function<int()>& body);

// In a child running as root: become the unprivileged user "nobody".
// Returns false if that is not possible.
bool DropToNobody();
// The same, with one more group besides nobody's own.
bool DropToNobodyInGroup(int gid);

// The uid a test can give files to so that DropToNobody's user owns them.
constexpr int NobodyUid = 65534;
constexpr int NobodyGid = 65534;

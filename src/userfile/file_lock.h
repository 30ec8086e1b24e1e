// What a try for a whole-file lock comes to, and the kinds of lock the load
// and the write-back ask for: the same on every system. Each system's
// LockWholeFile takes the lock on its own kind of open file.
#pragma once

enum class LockResult {
  Taken,
  HeldElsewhere,  // another program holds a lock that conflicts
  Unsupported,    // the file system keeps no locks: go on without
  Interrupted,    // the program asked to stop while waiting
};
enum class LockKind { Shared, Exclusive };

// Making a new file the same file, to its users, as the one it replaces:
// owner, group, permission bits and extended attributes (POSIX ACLs among
// them); and giving a copy no wider access than its original has.
#pragma once

#include <sys/types.h>

#include "userfile/stop_control.h"

// Gives the new file the old one's owner, group, mode and extended
// attributes, and drops any attribute the old one lacks. False if any of it
// cannot be done here (not the owner, a group we are not in, a file system
// without attributes where the old file has some): the new file must not
// replace the old one then.
bool CopyIdentity(const StopControl& stop, int oldFd, uid_t owner, gid_t group, mode_t mode,
                  int newFd);

// Gives the copy the original's owner, group and permission bits as they
// are now, where allowed, and never more access than the original gives:
// without its group the group has none, and an access list that the folder
// handed down is dropped. 0, or the errno of what could not be set.
int GiveNoWiderAccess(const StopControl& stop, int fd, uid_t owner, gid_t group, mode_t mode);

// Making a new file the same file, to its users, as the one it replaces:
// owner, group, permission bits and extended attributes (POSIX ACLs among
// them). Only then may a rename put it in the old one's place.
#pragma once

#include <sys/stat.h>

#include "userfile/system_calls.h"

// Gives the new file the old one's owner, group, mode and extended
// attributes, and drops any attribute the old one lacks. False if any of it
// cannot be done here (not the owner, a group we are not in, a file system
// without attributes where the old file has some): the new file must not
// replace the old one then.
bool CopyIdentity(const StopControl& stop, int oldFd, const struct stat& old, int newFd);

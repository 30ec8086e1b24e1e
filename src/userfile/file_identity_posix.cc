// Copying a file's identity onto its replacement, and a copy's access.
#include "userfile/file_identity_posix.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "userfile/retrying_posix.h"

namespace {

// The kernel caps one attribute value, and the list of names, at 64 KiB.
constexpr size_t XattrMax = 65536;

// Room for both files' lists of names and one value, made for one copy:
// a block this large is mapped for it and given back after, so that a run
// that never writes back holds none of it.
struct AttributeRoom {
  char OldNames[XattrMax];
  char NewNames[XattrMax];
  char Value[XattrMax];
};

// The names, each ended by a 0 byte; -1 on failure. A file system without
// attributes has none.
ssize_t ListNames(const StopControl& stop, int fd, char* names) {
  ssize_t n = Retrying(stop, [&] { return flistxattr(fd, names, XattrMax); });
  if (n < 0 && (errno == ENOTSUP || errno == ENOSYS)) return 0;
  return n;
}

bool Contains(const char* names, ssize_t size, const char* name) {
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
    if (std::strcmp(names + at, name) == 0) return true;
  return false;
}

bool CopyAttributes(const StopControl& stop, int oldFd, int newFd) {
  // Without the room the copy cannot be made: the new file must not
  // replace the old one, as with any other attribute that cannot be set.
  std::unique_ptr<AttributeRoom> room(new (std::nothrow) AttributeRoom);
  if (room == nullptr) return false;
  char* const oldNames = room->OldNames;
  char* const newNames = room->NewNames;
  char* const value = room->Value;
  ssize_t oldSize = ListNames(stop, oldFd, oldNames);
  ssize_t newSize = ListNames(stop, newFd, newNames);
  if (oldSize < 0 || newSize < 0) return false;
  for (ssize_t at = 0; at < oldSize; at += static_cast<ssize_t>(std::strlen(oldNames + at)) + 1) {
    const char* name = oldNames + at;
    ssize_t length = Retrying(stop, [&] { return fgetxattr(oldFd, name, value, XattrMax); });
    if (length < 0) return false;
    int rc = Retrying(
        stop, [&] { return fsetxattr(newFd, name, value, static_cast<size_t>(length), 0); });
    if (rc != 0) return false;
  }
  // An attribute the folder gave the new file (an inherited default ACL)
  // would make it differ from the old one.
  for (ssize_t at = 0; at < newSize; at += static_cast<ssize_t>(std::strlen(newNames + at)) + 1) {
    const char* name = newNames + at;
    if (Contains(oldNames, oldSize, name)) continue;
    if (Retrying(stop, [&] { return fremovexattr(newFd, name); }) != 0) return false;
  }
  return true;
}

}  // namespace

bool CopyIdentity(const StopControl& stop, int oldFd, uid_t owner, gid_t group, mode_t mode,
                  int newFd) {
  // Only a privileged process may give a file away; a member of the file's
  // group may still give it that group.
  if (Retrying(stop, [&] { return fchown(newFd, owner, group); }) != 0)
    Retrying(stop, [&] { return fchown(newFd, static_cast<uid_t>(-1), group); });
  if (Retrying(stop, [&] { return fchmod(newFd, mode & 07777); }) != 0) return false;
  if (!CopyAttributes(stop, oldFd, newFd)) return false;
  struct stat now;
  if (Retrying(stop, [&] { return fstat(newFd, &now); }) != 0) return false;
  // The kernel drops the set-group-ID bit for a group the caller is not in.
  return now.st_uid == owner && now.st_gid == group && (now.st_mode & 07777) == (mode & 07777);
}

int GiveNoWiderAccess(const StopControl& stop, int fd, uid_t owner, gid_t group, mode_t mode) {
  if (Retrying(stop, [&] { return fchown(fd, owner, group); }) != 0)
    Retrying(stop, [&] { return fchown(fd, static_cast<uid_t>(-1), group); });
  struct stat copy;
  if (Retrying(stop, [&] { return fstat(fd, &copy); }) != 0) return errno;
  mode &= 0777;
  if (copy.st_gid != group) mode &= ~static_cast<mode_t>(0070);
  if (fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP &&
      errno != ENOSYS)
    return errno;
  return Retrying(stop, [&] { return fchmod(fd, mode); }) == 0 ? 0 : errno;
}

// The remembered file on POSIX systems: the load resolves the folder that
// holds the file (opened once) and the name there, and every write-back
// updates its identity and bytes; and the backup's name beside it.
#include "userfile/remembered_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "userfile/backup_file.h"
#include "userfile/check_places.h"
#include "userfile/host_failure.h"
#include "userfile/user_file_state.h"

// Pins down where the file really lives and what it held, so that later steps work on the resolved
// folder and name and not on the path as typed. ResolveFolder fills in the folder and the name,
// Remember the identity and the bytes, and the backup names are derived from the resolved name. An
// early return can leave these fields partly filled.
IoResult ResolveFolder(UserFile::State& state, const struct stat& opened) {
  RememberedFile& file = state.Remembered;
  file.Folder.Reset(-1);
  char resolved[PATH_MAX];
  if (realpath(state.Path.c_str(), resolved) == nullptr)
    return HostFailure(errno, FileOperation::Open, place::LoadFolder,
                       "could not find the folder that holds " + state.Path);
  char* slash = std::strrchr(resolved, '/');
  // The length is checked first because strcpy has no bound and Name holds NAME_MAX characters
  // plus the terminator.
  if (std::strlen(slash + 1) > NAME_MAX)
    return HostFailure(ENAMETOOLONG, FileOperation::Open, place::LoadFolder,
                       "could not find the folder that holds " + state.Path);
  std::strcpy(file.Name, slash + 1);
  // Cutting the path comes after the name is copied out, since at the root it overwrites the
  // name's first character: "/users.dat" leaves "/", while "/data/users.dat" leaves "/data".
  if (slash == resolved)
    slash[1] = '\0';
  else
    *slash = '\0';
  std::strcpy(file.FolderPath, resolved);

  int folder = Retrying(state.Stop,
                        [&] { return open(file.FolderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  // Recorded before the second attempt: a folder that may be searched but not read opens with
  // O_PATH, which serves fstatat but not fsync.
  file.FolderSyncable = folder >= 0;
  if (folder < 0 && errno == EACCES)
    folder = Retrying(state.Stop,
                      [&] { return open(file.FolderPath, O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0)
    return HostFailure(errno, FileOperation::Open, place::LoadFolder,
                       std::string("could not open the folder ") + file.FolderPath);
  file.Folder.Reset(folder);
  struct stat there;
  // The name could have changed hands since the file was opened, so device and inode must both
  // match; a link now standing there is not followed and does not match.
  if (Retrying(state.Stop,
               [&] { return fstatat(folder, file.Name, &there, AT_SYMLINK_NOFOLLOW); }) != 0 ||
      there.st_dev != opened.st_dev || there.st_ino != opened.st_ino)
    return Failure(error_number::AccessDenied, place::LoadFolder,
                   state.Path + " was replaced while it was being opened.");
  return {};
}

void Remember(RememberedFile& file, const struct stat& info, const uint8_t* bytes, size_t count) {
  file.Device = info.st_dev;
  file.Inode = info.st_ino;
  file.Size = info.st_size;
  file.ModTime = info.st_mtim;
  file.Mode = info.st_mode;
  file.Owner = info.st_uid;
  file.Group = info.st_gid;
  // The bytes may already be in place, and memcpy must not copy a buffer onto itself. Otherwise
  // count must not exceed LoadCapacity.
  if (bytes != file.Bytes) std::memcpy(file.Bytes, bytes, count);
  file.ByteCount = count;
}

std::string BackupName(const RememberedFile& file) {
  return BackupPathFor(file.Name);
}

std::string BackupPathInWords(const UserFile::State& state) {
  const RememberedFile& file = state.Remembered;
  // An empty name means no folder was resolved yet, so the path as given is used. A link users.dat
  // to /data/real.dat takes the other way, naming the backup of real.dat in /data.
  if (file.Name[0] == '\0' || std::strcmp(file.Name, PathBaseName(state.Path)) == 0)
    return BackupPathFor(state.Path);
  return std::string(file.FolderPath) + "/" + BackupName(file);
}

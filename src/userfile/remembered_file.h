// The file as the load resolved and read it on POSIX systems: the folder
// that holds it (opened once), its name there, its identity and the bytes
// read; and the calls that fill it in and name its backup. The UserFile's
// state (user_file_state.h) holds one.
#pragma once

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "userfile/system_calls.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"

// The file as the load (or the last write-back) left it.
struct RememberedFile {
  FileDescriptor Folder;        // the folder that holds it, open for the whole run
  bool FolderSyncable = false;  // opened for reading, so fsync works on it
  char FolderPath[PATH_MAX] = "";
  char Name[NAME_MAX + 1] = "";
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec ModTime {};
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  uint8_t Bytes[LoadCapacity] = {};
  size_t ByteCount = 0;
};

// Opens the folder that holds the file as the path names it (through any
// links), and checks that the name there is the file opened.
IoResult ResolveFolder(UserFile::State& state, const struct stat& opened);

// Takes the identity and the bytes of the file as it now stands on disk.
void Remember(RememberedFile& file, const struct stat& info, const uint8_t* bytes, size_t count);

// The backup's name in the file's folder.
std::string BackupName(const RememberedFile& file);

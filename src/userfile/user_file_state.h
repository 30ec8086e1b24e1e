// What a UserFile holds, for the file layer's own files: the path as the
// operator named it, the file as the load resolved and read it (the
// remembered file), the buffers of the comparison and of the write, and the
// stop control. Outside the file layer UserFile::State stays incomplete.
#pragma once

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "userfile/path_words.h"
#include "userfile/system_calls.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"
#include "userfile/user_record.h"
#include "userfile/user_table.h"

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

struct UserFile::State {
  State(std::string path, bool keepBackup, const StopFlag* stopFlag)
      : Path(std::move(path)), KeepBackup(keepBackup), Stop(stopFlag) {}

  const std::string Path;  // as the operator named it; every sentence says it so
  const bool KeepBackup;
  StopControl Stop;
  RememberedFile Remembered;
  // Bytes just read from a file on disk: what the name holds now, for the
  // comparison, and each block that a copy of a file moves.
  uint8_t OnDisk[LoadCapacity + 1] = {};
  // The records the write-back wrote, remembered as the file's bytes once it
  // has succeeded.
  uint8_t Written[MaxUsers * RecordSize] = {};
};

// Opens the folder that holds the file as the path names it (through any
// links), and checks that the name there is the file opened.
IoResult ResolveFolder(UserFile::State& state, const struct stat& opened);

// Takes the identity and the bytes of the file as it now stands on disk.
void Remember(RememberedFile& file, const struct stat& info, const uint8_t* bytes, size_t count);

// The backup's name in the file's folder.
std::string BackupName(const RememberedFile& file);
// The backup's path as sentences name it (UserFile::BackupPath).
std::string BackupPathInWords(const UserFile::State& state);

// What a UserFile holds, for the file layer's own files: the path as the
// operator named it, the file as the load resolved and read it (the
// remembered file, each system's own), the buffers of the comparison and of
// the write, and the stop control. Outside the file layer UserFile::State
// stays incomplete.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "userfile/path_words.h"
#include "userfile/stop_control.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"
#include "userfile/user_record.h"
#include "userfile/user_table.h"

// RememberedFile is each system's own: what its file calls know a file by.
#ifdef _WIN32
#include "userfile/remembered_file_windows.h"
#else
#include "userfile/remembered_file.h"
#endif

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

// The backup's path as sentences name it (UserFile::BackupPath).
std::string BackupPathInWords(const UserFile::State& state);

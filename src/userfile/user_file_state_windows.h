// What a UserFile holds on Windows, for the file layer's own files: the
// path as the operator named it, the file as the load resolved and read it
// (the remembered file: its folder and name as the system resolved them, its
// identity and bytes), the buffers of the comparison and of the write, and
// the stop control. Outside the file layer UserFile::State stays incomplete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "userfile/path_words.h"
#include "userfile/system_calls_windows.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"
#include "userfile/user_record.h"
#include "userfile/user_table.h"
#include "userfile/wide_text_windows.h"

// The file as the load (or the last write-back) left it.
struct RememberedFile {
  std::wstring Folder;  // the folder's full path, \\?\ form, as the system resolved it
  std::wstring Name;    // the name in that folder
  FileInfo Info;        // identity, size and last write
  uint8_t Bytes[LoadCapacity] = {};
  size_t ByteCount = 0;

  std::wstring WholePath() const { return InFolder(Folder, Name); }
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

// Finds the folder and the name of the file opened (as the system resolves
// the path), and checks that the name there is the file opened.
IoResult ResolveFolder(UserFile::State& state, HANDLE opened, const FileInfo& info);

// Takes the identity and the bytes of the file as it now stands on disk.
void Remember(RememberedFile& file, const FileInfo& info, const uint8_t* bytes, size_t count);

// Whether the remembered name leads to this file.
bool NameLeadsTo(const UserFile::State& state, const FileInfo& file);

// The backup's name in the file's folder.
std::wstring BackupName(const RememberedFile& file);
// The backup's path as sentences name it (UserFile::BackupPath).
std::string BackupPathInWords(const UserFile::State& state);

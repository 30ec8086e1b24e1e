// The file as the load resolved and read it on Windows: its folder and name
// as the system resolved them, its identity and the bytes read; and the
// calls that fill it in, find it again by name and name its backup. The
// UserFile's state (user_file_state.h) holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "userfile/path_text_windows.h"
#include "userfile/system_calls_windows.h"
#include "userfile/table_bytes.h"
#include "userfile/user_file.h"

// The file as the load (or the last write-back) left it.
struct RememberedFile {
  std::wstring Folder;  // the folder's full path, \\?\ form, as the system resolved it
  std::wstring Name;    // the name in that folder
  FileInfo Info;        // identity, size and last write
  uint8_t Bytes[LoadCapacity] = {};
  size_t ByteCount = 0;

  std::wstring WholePath() const { return InFolder(Folder, Name); }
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

// The file as the load resolved and read it, the same on every system: the
// folder that holds it (as the file calls keep it), its name there, its
// status and the bytes read. The UserFile's state (user_file_state.h) holds
// one, and every write-back that succeeds updates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "userfile/byte_buffer.h"
#include "userfile/file_calls.h"

struct RememberedFile {
  FolderRef Folder;
  std::string Name;
  FileStatus Status;
  // As loaded (shared with the table, which decodes its records from them)
  // or as the last write-back wrote them.
  std::shared_ptr<const ByteBuffer> Bytes = std::make_shared<const ByteBuffer>();
};

// The backup's name in the file's folder.
std::string BackupName(const RememberedFile& file);

// The backup's name beside the user file: its extension replaced by .BAK.
#include "userfile/backup_file.h"

#include "userfile/path_words.h"

std::string BackupPathFor(std::string_view path) {
  size_t nameStart = LastSeparator(path);
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string_view::npos || dot <= nameStart) return std::string(path) + ".BAK";
  return std::string(path.substr(0, dot)) + ".BAK";
}

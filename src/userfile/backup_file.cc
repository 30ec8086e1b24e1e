#include "userfile/backup_file.h"

std::string BackupPathFor(std::string_view path) {
#ifdef _WIN32
  size_t nameStart = path.find_last_of("/\\");
#else
  size_t nameStart = path.rfind('/');
#endif
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string_view::npos || dot <= nameStart) return std::string(path) + ".BAK";
  return std::string(path.substr(0, dot)) + ".BAK";
}

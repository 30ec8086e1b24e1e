// What separates the parts of a path on Windows: "\" and "/"; and a drive's
// root, "C:\", which keeps its separator.
#include "userfile/path_words.h"

bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsDriveRoot(std::string_view folder) {
  return folder.size() == 3 && folder[1] == ':' && IsPathSeparator(folder[2]);
}

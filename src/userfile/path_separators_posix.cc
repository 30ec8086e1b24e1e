// What separates the parts of a path on POSIX systems: "/" alone.
#include "userfile/path_words.h"

bool IsPathSeparator(char c) {
  return c == '/';
}

bool IsDriveRoot(std::string_view) {
  return false;
}

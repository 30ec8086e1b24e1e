// Splitting the path as given, the same way for every sentence; what a
// separator is, each system says (path_separators_*.cc).
#include "userfile/path_words.h"

size_t LastSeparator(std::string_view path) {
  for (size_t at = path.size(); at > 0; --at)
    if (IsPathSeparator(path[at - 1])) return at - 1;
  return std::string_view::npos;
}

bool IsBareName(const std::string& path) {
  return LastSeparator(path) == std::string::npos;
}

std::string FolderAsGiven(const std::string& path) {
  size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  // The root of a drive keeps its separator: C:\ is not C:.
  if (IsDriveRoot(std::string_view(path).substr(0, slash + 1))) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string FolderInWords(const std::string& path) {
  if (IsBareName(path)) return "the current folder";
  return "the folder " + FolderAsGiven(path);
}

const char* PathBaseName(const std::string& path) {
  size_t slash = LastSeparator(path);
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

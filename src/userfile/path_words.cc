// Splitting the path as given, the same way for every sentence.
#include "userfile/path_words.h"

namespace {

size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

bool IsBareName(const std::string& path) {
  return LastSeparator(path) == std::string::npos;
}

std::string FolderAsGiven(const std::string& path) {
  size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
#ifdef _WIN32
  // The root of a drive keeps its separator: C:\ is not C:.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
#endif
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

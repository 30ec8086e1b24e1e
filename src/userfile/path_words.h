// The parts of the user file's path as the operator gave it, and the words
// sentences use for them. A path is split at its last separator: "/", and on
// Windows "\" as well.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether c separates the parts of a path on this system.
bool IsPathSeparator(char c);
// Whether a folder, with its separator, is a drive's root (C:\).
bool IsDriveRoot(std::string_view folder);
// Where the last separator of the path is, or npos.
size_t LastSeparator(std::string_view path);

// The folder part of the path as given: "." for a bare name.
std::string FolderAsGiven(const std::string& path);
// The folder as a sentence names it.
std::string FolderInWords(const std::string& path);
// The last part of the path: the name that the operator's questions show.
const char* PathBaseName(const std::string& path);
// Whether the path is a bare name, in the current folder.
bool IsBareName(const std::string& path);

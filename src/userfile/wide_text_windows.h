// Paths and the system's words between UTF-8, which the program holds, and
// the UTF-16 of the Windows calls.
#pragma once

#include <string>

// The UTF-8 text as UTF-16, for the W calls.
std::wstring WideText(const std::string& utf8);
// UTF-16 from a W call as UTF-8.
std::string Utf8Text(const std::wstring& wide);

// A full path as a sentence names it: without the \\?\ that lifts the
// length limit (\\?\UNC\server as \\server).
std::string PathInWords(const std::wstring& path);

// The name in the folder: folder\name.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name);

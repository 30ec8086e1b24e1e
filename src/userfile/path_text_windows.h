// Windows paths as the file layer builds them and as sentences name them.
// Text between UTF-8 and UTF-16 is text/wide_text_windows.h.
#pragma once

#include <string>

#include "text/wide_text_windows.h"

// A full path as a sentence names it: without the \\?\ that lifts the
// length limit (\\?\UNC\server as \\server).
std::string PathInWords(const std::wstring& path);

// The name in the folder: folder\name.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name);

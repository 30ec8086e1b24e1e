// The text of an argument (--find's) as characters. The arguments are in
// the locale's character set on POSIX systems and UTF-8 on Windows
// (editor/program_arguments.h).
#pragma once

#include <string>

// The characters of text; false if it is not valid in the arguments'
// character set.
bool DecodeArgumentText(const char* text, std::u32string& characters);

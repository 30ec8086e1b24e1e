// UTF-8, which the program holds, and the UTF-16 of Windows' W calls, both
// ways: for the command line, the console's text and every file name. A
// character that does not convert becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

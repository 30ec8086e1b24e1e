// UTF-8 and Windows' UTF-16 text, both ways, for the Windows parts of the
// editor: the command line, the console and the import file's name. A
// character that does not convert becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

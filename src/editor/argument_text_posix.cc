// Argument text on POSIX systems: the C library's multibyte decoder, in the
// locale that main sets from the environment (LC_CTYPE).
#include <cstring>
#include <cwchar>

#include "editor/argument_text.h"

bool DecodeArgumentText(const char* text, std::u32string& characters) {
  std::mbstate_t state{};
  size_t left = std::strlen(text);
  while (left > 0) {
    wchar_t c;
    size_t n = std::mbrtowc(&c, text, left, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return false;
    if (n == 0) break;
    characters += static_cast<char32_t>(c);
    text += n;
    left -= n;
  }
  return true;
}

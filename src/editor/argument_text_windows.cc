// Argument text on Windows: UTF-8, whatever the locale, since the program
// made the arguments from the wide command line. The C library's own
// multibyte decoder there knows only the ANSI code pages.
#include <string_view>

#include "editor/argument_text.h"
#include "text/utf8.h"

bool DecodeArgumentText(const char* text, std::u32string& characters) {
  std::string_view left = text;
  while (!left.empty()) {
    text::DecodedUtf8 next = text::DecodeUtf8(left);
    if (next.Status != text::Utf8Status::Complete) return false;
    characters += next.Character;
    left.remove_prefix(static_cast<size_t>(next.Length));
  }
  return true;
}

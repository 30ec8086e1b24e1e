// The listing's text on POSIX systems: each glyph in the locale's character
// set, through the C library's wcrtomb.
#include <climits>
#include <cwchar>

#include "text/code_page.h"
#include "text/code_page_text.h"

namespace text {

void AppendLocaleText(std::string& out, std::string_view bytes) {
  for (char b : bytes) {
    char32_t glyph = GlyphForByte(static_cast<uint8_t>(b));
    char buffer[MB_LEN_MAX];
    std::mbstate_t state{};
    size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(glyph), &state);
    // A locale whose character set is itself a DOS code page would give
    // some glyphs back as control bytes.
    bool control = n == 1 && (static_cast<uint8_t>(buffer[0]) < 32 || buffer[0] == 127);
    if (n == static_cast<size_t>(-1) || control) {
      out += '?';
    } else {
      out.append(buffer, n);
    }
  }
}

}  // namespace text

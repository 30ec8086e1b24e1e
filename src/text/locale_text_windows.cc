// The listing's text on Windows: each glyph as UTF-8. The C library there
// (msvcrt) has no UTF-8 locale, and its ANSI code pages lack most of the
// screen's glyphs; UTF-8 reaches a console as UTF-16 and a pipe or file as
// it is.
#include "text/code_page.h"
#include "text/code_page_text.h"
#include "text/utf8.h"

namespace text {

void AppendLocaleText(std::string& out, std::string_view bytes) {
  // Every glyph is printable: the code page's bytes below 32 and 127 have
  // pictures (U+263A, U+2302 ...), none a control code.
  for (char b : bytes) AppendUtf8(out, GlyphForByte(static_cast<uint8_t>(b)));
}

}  // namespace text

// Export and import text of code page bytes, over the code page table and
// the UTF-8 decoder and encoder. The listing's text, which depends on the
// system, is in locale_text_posix.cc and locale_text_windows.cc.
#include "text/code_page_text.h"

#include <cstdio>
#include <optional>

#include "text/code_page.h"
#include "text/utf8.h"

namespace text {

namespace {

// The byte an imported character stands for: the export's picture of byte
// 0 gives 0, and every other glyph of the code page its byte.
std::optional<uint8_t> ImportedByte(char32_t character) {
  if (character == NullByteGlyph) return 0;
  return ByteForGlyph(character);
}

char32_t ExportGlyph(uint8_t byte) {
  return byte == 0 ? NullByteGlyph : GlyphForByte(byte);
}

}  // namespace

void AppendExportText(std::string& out, std::string_view bytes) {
  // Encoded a few dozen glyphs at a time, each piece appended at once.
  char piece[128];
  size_t length = 0;
  for (char b : bytes) {
    if (length + 4 > sizeof piece) {
      out.append(piece, length);
      length = 0;
    }
    length += EncodeUtf8(ExportGlyph(static_cast<uint8_t>(b)), piece + length);
  }
  out.append(piece, length);
}

bool ImportText(std::string_view utf8, std::string& bytes, std::string& reason) {
  bytes.clear();
  size_t at = 0;
  while (at < utf8.size()) {
    // A run of ASCII stands for the same bytes, and is taken at once.
    size_t run = at;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    bytes.append(utf8, at, run - at);
    at = run;
    if (at == utf8.size()) break;
    // The text is whole, so a character cut off at its end is not UTF-8 either.
    DecodedUtf8 next = DecodeUtf8(utf8.substr(at));
    if (next.Status != Utf8Status::Complete) {
      reason = "is not valid UTF-8";
      return false;
    }
    char32_t c = next.Character;
    at += static_cast<size_t>(next.Length);
    std::optional<uint8_t> b = ImportedByte(c);
    if (!b) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      reason = "holds \"";
      AppendUtf8(reason, c);
      reason += "\" (" + std::string(code) + "), which code page 437 does not have";
      return false;
    }
    bytes += static_cast<char>(*b);
  }
  return true;
}

}  // namespace text

/*
 * Turns code page bytes into UTF-8 for an export and back for an import, and into the locale's
 * character set for display. The import decodes one character at a time, looks up the byte for
 * each, and stops at the first that is malformed or has no byte. Byte 0 travels as NullByteGlyph,
 * and both directions must agree on that for it to survive the round trip. Locale text goes one
 * way, since a glyph that cannot be shown becomes a question mark.
 */
#include "transfer/code_page_text.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <optional>

#include "console/code_page.h"

namespace transfer {

namespace {

// The next character of UTF-8 text, advancing at; nullopt on a byte
// sequence that is not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t first = byte(at);
  if (first < 0x80) {
    ++at;
    return first;
  }
  int extra;
  char32_t value;
  char32_t minimum;
  if ((first & 0xE0) == 0xC0) {
    extra = 1, value = first & 0x1F, minimum = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    extra = 2, value = first & 0x0F, minimum = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    extra = 3, value = first & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // at + extra is the index of the last byte needed, so a character cut off at the end of the text
  // is refused before anything past it is read.
  if (at + extra >= text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 gives 0, which is below the 0x80 that two bytes must
  // reach.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  at += extra + 1;
  return value;
}

// The byte each character stands for, built once from the screen's glyphs.
std::optional<uint8_t> ByteForGlyph(char32_t character) {
  // Control characters are settled before the table is searched, because the table holds the
  // pictures of those bytes and not the codes themselves.
  if (character == NullByteGlyph || character < 32 || character == 127)
    return static_cast<uint8_t>(character == NullByteGlyph ? 0 : character);
  if (character < 127) return static_cast<uint8_t>(character);
  static const auto glyphs = [] {
    std::array<char32_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = console::GlyphForByte(static_cast<uint8_t>(b));
    return table;
  }();
  // Byte 0 is left out of the search; only U+0000 and NullByteGlyph, both handled above, give it.
  for (int b = 1; b < 256; ++b)
    if (glyphs[b] == character) return static_cast<uint8_t>(b);
  return std::nullopt;
}

char32_t ExportGlyph(uint8_t byte) {
  return byte == 0 ? NullByteGlyph : console::GlyphForByte(byte);
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, console::EncodeUtf8(c, bytes));
}

void AppendExportText(std::string& out, std::string_view bytes) {
  for (char b : bytes) AppendUtf8(out, ExportGlyph(static_cast<uint8_t>(b)));
}

bool ImportText(std::string_view utf8, std::string& bytes, std::string& reason) {
  // After a failure bytes still holds what was converted before the fault, so use it only when the
  // result is true.
  bytes.clear();
  size_t at = 0;
  while (at < utf8.size()) {
    std::optional<char32_t> c = NextUtf8(utf8, at);
    if (!c) {
      reason = "is not valid UTF-8";
      return false;
    }
    std::optional<uint8_t> b = ByteForGlyph(*c);
    if (!b) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      reason = "holds \"";
      AppendUtf8(reason, *c);
      reason += "\" (" + std::string(code) + "), which code page 437 does not have";
      return false;
    }
    bytes += static_cast<char>(*b);
  }
  return true;
}

void AppendLocaleText(std::string& out, std::string_view bytes) {
  for (char b : bytes) {
    char32_t glyph = console::GlyphForByte(static_cast<uint8_t>(b));
    char buffer[MB_LEN_MAX];
    // A fresh state for each glyph, so a failed conversion cannot affect the next.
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

}  // namespace transfer

// Code page 437, the character set of the screen cells and the user file,
// against Unicode. Every byte has a visible glyph, control codes included.
#pragma once

#include <cstdint>
#include <optional>

namespace text {

// The glyph shown for a cell byte.
char32_t GlyphForByte(uint8_t byte);

// The byte a character stands for, the one way back from GlyphForByte:
// characters below 128 stand for themselves (the C0 control codes and DEL
// too, which are bytes of the code page as well as glyphs), and every other
// character for the byte whose glyph it is, so U+263A gives 1, U+2302 127
// and U+00E9 0x82. nullopt for a character that is no glyph of the code page.
std::optional<uint8_t> ByteForGlyph(char32_t character);

}  // namespace text

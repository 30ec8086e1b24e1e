// Code page 437, the character set of the screen cells and the user file,
// against Unicode. Every byte has a visible glyph, control codes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace console {

// Writes a character as UTF-8 into to (room for 4 bytes); returns the count.
size_t EncodeUtf8(char32_t character, char* to);

// The glyph shown for a cell byte.
char32_t GlyphForByte(uint8_t byte);

// The byte for a typed character, if the code page holds it. Characters
// below 128 map to themselves.
std::optional<uint8_t> ByteForCharacter(char32_t character);

}  // namespace console

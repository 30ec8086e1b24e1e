// UTF-8, the one decoder and encoder of the program: the key decoder reads
// typed characters with it, the import reads names and dates with it, and
// the screen, the export and the test harness write characters with it.
// Only well-formed UTF-8 is a character: no overlong form, no surrogate,
// nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

enum class Utf8Status {
  Complete,    // a character: Character and Length are set
  Incomplete,  // every byte there is fits, but the character needs more
  Invalid,     // the first byte cannot begin a character, or a later one breaks it
};

struct DecodedUtf8 {
  Utf8Status Status = Utf8Status::Incomplete;
  char32_t Character = 0;
  int Length = 0;  // bytes the character takes
};

// Decodes the character at the start of bytes. Each byte present is checked
// in order, so bytes that already break the sequence are Invalid even when
// more would be needed; empty bytes are Incomplete.
DecodedUtf8 DecodeUtf8(std::string_view bytes);

// Writes a character as UTF-8 into to (room for 4 bytes); returns the count.
size_t EncodeUtf8(char32_t character, char* to);

// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace text

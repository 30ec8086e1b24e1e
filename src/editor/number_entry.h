// Typed numbers and texts: the number syntax and the upper-casing of names.
#pragma once

#include <cstdint>
#include <string_view>

#include "userfile/short_string.h"

struct TextToLongResult {
  int32_t Value = 0;
  int16_t ErrorPosition = 0;  // 0: valid; else the 1-based place where it fails
};

// Leading spaces, one optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after. Decimal magnitudes up to 2147483647;
// hexadecimal fills 32 bits as two's complement.
TextToLongResult TextToLong(std::string_view text);

// EntryText into EntryInt: valid only for 0 to 32767. Sets Confirmed.
void ParseIntEntry();
// EntryText into EntryLong: valid only for 0 to 2147483647. Sets Confirmed.
void ParseLongEntry();

// Letters a to z become A to Z; every other byte stays.
constexpr uint8_t UpperCaseLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

template <int N>
ShortString<N> UpperCase(const ShortString<N>& text) {
  char cells[N];
  for (int i = 0; i < text.Length(); ++i) cells[i] = static_cast<char>(UpperCaseLetter(text.At(i)));
  return ShortString<N>(std::string_view(cells, text.Length()));
}

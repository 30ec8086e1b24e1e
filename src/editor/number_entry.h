// Typed numbers and texts: the number syntax and the upper-casing of names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "userfile/short_string.h"

// The characters a number editor takes from the typed line.
constexpr int EntryCapacity = 12;

struct TextToLongResult {
  int32_t Value = 0;
  int16_t ErrorPosition = 0;  // 0: valid; else the 1-based place where it fails
};

// Leading spaces, one optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after. Decimal magnitudes up to 2147483647;
// hexadecimal fills 32 bits as two's complement.
TextToLongResult TextToLong(std::string_view text);

// A typed entry for a 16-bit field: its value when it is valid and within
// 0 to 32767, else nothing.
std::optional<int16_t> ParseIntEntry(std::string_view entryText);
// A typed entry for the 32-bit field: its value when it is valid and within
// 0 to 2147483647, else nothing.
std::optional<int32_t> ParseLongEntry(std::string_view entryText);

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

// The number syntax of typed entries, and the ranges the number editors
// accept.
#include "editor/number_entry.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Turns a 0-based index into the 1-based error place, so a fault at the first character gives 1
// and 0 stays free to mean valid.
TextToLongResult InvalidAt(size_t index) {
  return {0, static_cast<int16_t>(index + 1)};
}

}  // namespace

TextToLongResult TextToLong(std::string_view text) {
  size_t pos = 0;
  const size_t end = text.size();
  while (pos < end && text[pos] == ' ') ++pos;
  // Empty or blank text fails one past its end: "" gives 1, three spaces give 4.
  if (pos == end) return InvalidAt(end);

  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
    if (pos == end) return InvalidAt(end);
  }

  uint32_t accumulator = 0;
  if (text[pos] == '$') {
    ++pos;
    if (pos == end) return InvalidAt(end);
    if (HexDigit(text[pos]) < 0) return InvalidAt(pos);
    for (; pos < end && HexDigit(text[pos]) >= 0; ++pos) {
      // A set top digit would be shifted out, so "$FFFFFFFF" passes and a ninth F fails at place
      // 10.
      if (accumulator & 0xF0000000u) return InvalidAt(pos);
      accumulator = (accumulator << 4) | static_cast<uint32_t>(HexDigit(text[pos]));
    }
  } else {
    if (!IsDecimalDigit(text[pos])) return InvalidAt(pos);
    for (; pos < end && IsDecimalDigit(text[pos]); ++pos) {
      // Keeps the multiplication below within 32 bits; anything this large would exceed the
      // decimal limit after one more digit anyway.
      if (accumulator >= 0x10000000u) return InvalidAt(pos);
      accumulator = accumulator * 10 + static_cast<uint32_t>(text[pos] - '0');
      // Tested before the sign is applied, so "-2147483648" is refused too.
      if (accumulator >= 0x80000000u) return InvalidAt(pos);
    }
  }
  if (pos < end) return InvalidAt(pos);

  // Unsigned negation wraps without overflow: "-$FFFFFFFF" becomes 1.
  if (negative) accumulator = 0u - accumulator;
  return {static_cast<int32_t>(accumulator), 0};
}

std::optional<int16_t> ParseIntEntry(std::string_view entryText) {
  TextToLongResult r = TextToLong(entryText);
  // Narrowing a value beyond 16 bits would store a different number, so the
  // whole of it must fit.
  if (r.ErrorPosition != 0 || r.Value < 0 || r.Value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(r.Value);
}

std::optional<int32_t> ParseLongEntry(std::string_view entryText) {
  TextToLongResult r = TextToLong(entryText);
  // Hexadecimal with the top bit set arrives negative, so "$80000000" is refused here.
  if (r.ErrorPosition != 0 || r.Value < 0) return std::nullopt;
  return r.Value;
}

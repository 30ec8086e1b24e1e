// The UTF-8 decoder and encoder. The decoder checks each continuation byte
// against the range that keeps the sequence well-formed (the second byte
// after E0, ED, F0 and F4 has a narrower range), so overlong forms,
// surrogates and code points above U+10FFFF are refused by their first
// offending byte, without working out a value first.
#include "text/utf8.h"

#include <cstdint>

namespace text {

namespace {

// How many bytes a character with this first byte takes; 0 when the byte
// cannot begin one (a continuation byte, C0, C1, F5 to FF).
int SequenceLength(uint8_t first) {
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// Whether b may stand at index (1 to 3) of a sequence beginning with first.
bool FitsAt(uint8_t first, int index, uint8_t b) {
  if (index == 1) {
    if (first == 0xE0) return b >= 0xA0 && b <= 0xBF;  // below: overlong
    if (first == 0xED) return b >= 0x80 && b <= 0x9F;  // above: surrogates
    if (first == 0xF0) return b >= 0x90 && b <= 0xBF;  // below: overlong
    if (first == 0xF4) return b >= 0x80 && b <= 0x8F;  // above: past U+10FFFF
  }
  return b >= 0x80 && b <= 0xBF;
}

}  // namespace

DecodedUtf8 DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return {Utf8Status::Incomplete};
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  uint8_t first = byte(0);
  int length = SequenceLength(first);
  if (length == 0) return {Utf8Status::Invalid};
  for (int i = 1; i < length; ++i) {
    if (static_cast<size_t>(i) >= bytes.size()) return {Utf8Status::Incomplete};
    if (!FitsAt(first, i, byte(i))) return {Utf8Status::Invalid};
  }
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return {Utf8Status::Complete, c, length};
}

size_t EncodeUtf8(char32_t c, char* to) {
  if (c < 0x80) {
    to[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    to[0] = static_cast<char>(0xC0 | (c >> 6));
    to[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    to[0] = static_cast<char>(0xE0 | (c >> 12));
    to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    to[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  to[0] = static_cast<char>(0xF0 | (c >> 18));
  to[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  to[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  to[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(c, bytes));
}

}  // namespace text

// The UTF-8 decoder as a table: each sequence beside what it decodes to, at
// the edges of each length and of what Unicode allows, whole, cut short and
// broken; every character decoded is encoded back to its own bytes.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using text::DecodeUtf8;
using text::Utf8Status;

std::string Hex(const std::string& bytes) {
  std::string out;
  char part[4];
  for (unsigned char b : bytes) {
    std::snprintf(part, sizeof part, "%02X ", b);
    out += part;
  }
  return out;
}

TEST(Utf8, DecodesWholeCharactersWaitsForCutOnesAndRefusesBrokenOnes) {
  const auto Complete = Utf8Status::Complete;
  const auto Incomplete = Utf8Status::Incomplete;
  const auto Invalid = Utf8Status::Invalid;
  const struct {
    std::string bytes;
    Utf8Status status;
    char32_t character = 0;
    int length = 0;
  } cases[] = {
      {std::string(1, '\0'), Complete, 0, 1},
      {"\x7f", Complete, 0x7F, 1},
      {"\xc2\x80", Complete, 0x80, 2},
      {"\xc3\xa9xyz", Complete, 0xE9, 2},  // only the first character
      {"\xdf\xbf", Complete, 0x7FF, 2},
      {"\xe0\xa0\x80", Complete, 0x800, 3},
      {"\xed\x9f\xbf", Complete, 0xD7FF, 3},
      {"\xee\x80\x80", Complete, 0xE000, 3},
      {"\xef\xbf\xbf", Complete, 0xFFFF, 3},
      {"\xf0\x90\x80\x80", Complete, 0x10000, 4},
      {"\xf4\x8f\xbf\xbf", Complete, 0x10FFFF, 4},
      {"", Incomplete},
      {"\xc3", Incomplete},
      {"\xe2", Incomplete},
      {"\xe2\x82", Incomplete},
      {"\xf0\x9f\x98", Incomplete},
      {"\xf4\x8f", Incomplete},
      {"\x80", Invalid},              // a continuation byte alone
      {"\xc0\x80", Invalid},          // an overlong NUL
      {"\xc1\xbf", Invalid},          // overlong
      {"\xe0\x9f", Invalid},          // overlong already, though cut short
      {"\xf0\x8f\xbf\xbf", Invalid},  // overlong
      {"\xed\xa0\x80", Invalid},      // a surrogate
      {"\xed\xbf", Invalid},          // a surrogate already, though cut short
      {"\xf4\x90\x80\x80", Invalid},  // above U+10FFFF
      {"\xf5\x80\x80\x80", Invalid},
      {"\xff", Invalid},
      {"\xc3x", Invalid},
      {"\xe2\x82x", Invalid},
      {"\xf0\x9f\x98x", Invalid},
  };
  for (const auto& c : cases) {
    text::DecodedUtf8 d = DecodeUtf8(c.bytes);
    EXPECT_EQ(d.Status, c.status) << Hex(c.bytes);
    if (c.status != Complete) continue;
    EXPECT_EQ(d.Character, c.character) << Hex(c.bytes);
    EXPECT_EQ(d.Length, c.length) << Hex(c.bytes);
    char encoded[4];
    size_t n = text::EncodeUtf8(c.character, encoded);
    EXPECT_EQ(std::string(encoded, n), c.bytes.substr(0, c.length)) << Hex(c.bytes);
  }
}

}  // namespace

// Code page 437 glyphs, checked against the C library's own converter where
// it has glyphs, and against the table of control-code pictures elsewhere.
#include "text/code_page.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

using namespace text;

namespace {

// The system's own table for code page 437: iconv's, or Windows' (0 when
// the system has none).
#ifdef _WIN32
char32_t SystemGlyph(uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  wchar_t out[2] = {};
  if (MultiByteToWideChar(437, 0, in, 1, out, 2) != 1) return 0;
  return out[0];
}
#else
char32_t SystemGlyph(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = 4;
  iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}
#endif

TEST(CodePage, HighBytesMatchTheSystemTable) {
  ASSERT_NE(SystemGlyph(0x82), 0u) << "the system has no CP437 converter";
  for (int byte = 128; byte < 256; ++byte)
    EXPECT_EQ(GlyphForByte(byte), SystemGlyph(byte)) << "byte " << byte;
}

TEST(CodePage, PrintableAsciiIsItself) {
  for (int byte = 32; byte < 127; ++byte) EXPECT_EQ(GlyphForByte(byte), char32_t(byte));
}

TEST(CodePage, ControlCodesShowAsPictures) {
  const struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {{0, U' '},       {1, U'\u263A'},  {3, U'\u2665'},  {7, U'\u2022'},
               {8, U'\u25D8'},  {10, U'\u25D9'}, {13, U'\u266A'}, {27, U'\u2190'},
               {31, U'\u25BC'}, {127, U'\u2302'}};
  for (const auto& c : cases) EXPECT_EQ(GlyphForByte(c.byte), c.glyph) << int(c.byte);
  for (int byte = 0; byte < 256; ++byte) {
    char32_t g = GlyphForByte(byte);
    EXPECT_FALSE(g < 32 || (g >= 127 && g < 160 && g != U'\u00A0')) << "byte " << byte;
  }
}

TEST(CodePage, GlyphsMapBackToTheirBytes) {
  // Byte 0 shows as the space, which is byte 32; every other glyph is one byte's.
  for (int byte = 1; byte < 256; ++byte) EXPECT_EQ(ByteForGlyph(GlyphForByte(byte)), byte) << byte;
  EXPECT_EQ(ByteForGlyph(GlyphForByte(0)), 32);
  // Below 128 every character stands for itself, control codes and DEL too.
  for (char32_t c : {U'\0', U'\x01', U'\x1B', U'\x7F', U'A'}) EXPECT_EQ(ByteForGlyph(c), c);
  EXPECT_EQ(ByteForGlyph(U'\u263A'), 1);
  EXPECT_EQ(ByteForGlyph(U'\u2302'), 127);
  EXPECT_EQ(ByteForGlyph(U'é'), 0x82);
  EXPECT_EQ(ByteForGlyph(U'€'), std::nullopt);
  EXPECT_EQ(ByteForGlyph(U'\u4E2D'), std::nullopt);
  EXPECT_EQ(ByteForGlyph(U'\u2400'), std::nullopt);  // the export's picture of 0 is its own
}

}  // namespace

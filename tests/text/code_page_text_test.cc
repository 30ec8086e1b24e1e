// Names and dates as UTF-8 and as the locale's text.
#include "text/code_page_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using text::AppendExportText;
using text::AppendLocaleText;
using text::ImportText;

TEST(CodePageText, EveryByteComesBackFromItsExportText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8;
  AppendExportText(utf8, all);
  std::string back, reason;
  ASSERT_TRUE(ImportText(utf8, back, reason)) << reason;
  EXPECT_EQ(back, all);
  // Byte 0 and the space look alike on screen but not in an export.
  std::string zeroAndSpace;
  AppendExportText(zeroAndSpace, std::string("\0 ", 2));
  EXPECT_EQ(zeroAndSpace, "\u2400 ");
}

TEST(CodePageText, ImportTakesGlyphsAndControlCodesAndRefusesTheRest) {
  const struct {
    std::string utf8;
    bool good;
    std::string bytesOrReason;
  } cases[] = {
      {"M\u00dcLLER", true, "M\x9aLLER"},
      {"\u263a\u2302", true, "\x01\x7f"},
      {std::string("\x01\x1b", 2), true, "\x01\x1b"},  // a JSON "\u001b" gives the byte itself
      {"\u2400", true, std::string(1, '\0')},
      {"\u00a0", true, "\xff"},
      {"5\u20ac", false, "holds \"\u20ac\" (U+20AC), which code page 437 does not have"},
      {"\u4e2d", false, "(U+4E2D)"},
      {"\xc3", false, "not valid UTF-8"},
      {"\xc0\x80", false, "not valid UTF-8"},      // an overlong NUL
      {"\xed\xa0\x80", false, "not valid UTF-8"},  // a surrogate
      {"\xff", false, "not valid UTF-8"},
      {"PLAYER \xff", false, "not valid UTF-8"},  // after a run of plain ASCII
  };
  for (const auto& c : cases) {
    std::string bytes, reason;
    bool good = ImportText(c.utf8, bytes, reason);
    EXPECT_EQ(good, c.good) << c.utf8;
    if (c.good) {
      EXPECT_EQ(bytes, c.bytesOrReason) << c.utf8;
    } else {
      EXPECT_NE(reason.find(c.bytesOrReason), std::string::npos) << reason;
    }
  }
}

// The locales the listing is written in, and whether its text is UTF-8
// there. Windows' C library has no UTF-8 locale; the listing is UTF-8 there
// in every locale, the user's own ("") too.
struct ListingLocale {
  const char* locale;
  bool utf8;
};
#ifdef _WIN32
constexpr ListingLocale ListingLocales[] = {{"C", true}, {"", true}};
#else
constexpr ListingLocale ListingLocales[] = {{"C.UTF-8", true}, {"C", false}};
#endif

TEST(CodePageText, LocaleTextHasNoControlCodeInUtf8OrAscii) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (auto [locale, utf8] : ListingLocales) {
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
    std::string text;
    AppendLocaleText(text, all);
    for (unsigned char c : text) EXPECT_FALSE(c < 32 || c == 127) << locale << " byte " << int(c);
    if (!utf8) {
      EXPECT_EQ(text.size(), 256u);
      EXPECT_EQ(text.substr(65, 3), "ABC");
      EXPECT_EQ(text[1], '?');
    } else {
      EXPECT_EQ(text.substr(0, 4), " \u263a");
      EXPECT_NE(text.find("\u00e9"), std::string::npos);
      // No C1 control either: in UTF-8 they would start with C2 80 to C2 9F.
      for (size_t i = 0; i + 1 < text.size(); ++i)
        EXPECT_FALSE(static_cast<unsigned char>(text[i]) == 0xC2 &&
                     static_cast<unsigned char>(text[i + 1]) < 0xA0)
            << i;
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace

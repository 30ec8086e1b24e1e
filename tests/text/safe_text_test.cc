// Outside bytes made safe for a sentence, and cut to an excerpt, as tables:
// every control a terminal acts on becomes a visible escape, and nothing
// printable changes.
#include "text/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SafeText, ShowsEveryControlAsAnEscapeAndKeepsPrintableText) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"SMITH, JOHN", "SMITH, JOHN"},
      {"M\xc3\xbcLLER \xc5\x81", "M\xc3\xbcLLER \xc5\x81"},  // ü and Ł stay
      {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\r\n\t\x7f", "\\x0d\\x0a\\x09\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},                                          // C1 CSI as a character
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},  // U+00A0 is printable
      {"\x9b"
       "31m",
       "\\x9b31m"},  // C1 CSI as a lone byte
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},  // cut short
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},   // a surrogate
      {"C:\\games\\x1b", "C:\\games\\x1b"},  // backslashes stay
      {"\xe2\x82\xac", "\xe2\x82\xac"},      // €
  };
  for (const auto& c : cases) EXPECT_EQ(text::SafeText(c.bytes), c.shown) << c.shown;
}

TEST(SafeText, AnExcerptCutsAfterSoManyCharactersNeverInsideOne) {
  const struct {
    std::string bytes;
    size_t characters;
    std::string excerpt;
  } cases[] = {
      {"", 5, ""},
      {"ABCDE", 5, "ABCDE"},
      {"ABCDEF", 5, "ABCDE..."},
      {"\xc3\xbc\xc3\xbc\xc3\xbc", 2, "\xc3\xbc\xc3\xbc..."},
      {"\xff\xff\xff", 2, "\xff\xff..."},
      {"A\xe2\x82\xac"
       "B",
       2, "A\xe2\x82\xac..."},
      {std::string(100000, '['), 40, std::string(40, '[') + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(text::Excerpt(c.bytes, c.characters), c.excerpt);
}

}  // namespace

// The number syntax of typed entries, as one table and against a model.
#include "editor/number_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "support/number_model.h"

namespace {

// One row of the syntax table: a text and what TextToLong must make of it. A row with a value must
// come back with ErrorPosition 0, a row without one with a position other than 0.
struct SyntaxCase {
  std::string text;
  std::optional<int32_t> value;  // nullopt: invalid
};

// Decimal and hex follow different range rules. A decimal magnitude stops at 2147483647 before the
// sign is applied, so -2147483648 is invalid although an int32_t could hold it. Hex fills all 32
// bits, so $FFFFFFFF is -1, and $80000000 is its own negative. Leading zeros do not count towards
// overflow, and only spaces may come first, not a tab.
const SyntaxCase SyntaxCases[] = {
    {"42", 42},
    {"  42", 42},
    {"42 ", std::nullopt},
    {"+7", 7},
    {"-0", 0},
    {"-5", -5},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"-$", std::nullopt},
    {"+$", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"\t5", std::nullopt},
    {"+-5", std::nullopt},
    {" - 5", std::nullopt},
    {"32767", 32767},
    {"$7FFF", 32767},
    {"$7fff", 32767},
    {"32768", 32768},
    {"$8000", 32768},
    {"$ff", 255},
    {"$Ff", 255},
    {"$g", std::nullopt},
    {"$12g", std::nullopt},
    {"0x10", std::nullopt},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483647", -2147483647},
    {"-2147483648", std::nullopt},
    {"9999999999", std::nullopt},
    {"000000000000005", 5},
    {"00000000002147483647", 2147483647},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},
    {"-$1", -1},
    {"$000000000FF", 255},
    {"$100000000", std::nullopt},
    {"1e3", std::nullopt},
    {"1.5", std::nullopt},
    {"12 34", std::nullopt},
};

TEST(TextToLong, Syntax) {
  for (const auto& c : SyntaxCases) {
    TextToLongResult r = TextToLong(c.text);
    // Tests whether a value is present, not whether it is non-zero, so "-0" with its value 0 is
    // checked as valid.
    if (c.value) {
      EXPECT_EQ(r.ErrorPosition, 0) << "'" << c.text << "'";
      EXPECT_EQ(r.Value, *c.value) << "'" << c.text << "'";
    } else {
      EXPECT_NE(r.ErrorPosition, 0) << "'" << c.text << "'";
      // No partial result may leak out of a failed conversion: "12 34" gives 0, not 12.
      EXPECT_EQ(r.Value, 0) << "'" << c.text << "'";
    }
  }
}

// Positions count from 1, because 0 means success. When the text ends too early, the position is
// one past its end: "  -" has three characters and gives 4, the empty text gives 1.
TEST(TextToLong, ErrorPositionNamesTheFirstCharacterThatDoesNotFit) {
  EXPECT_EQ(TextToLong("12x").ErrorPosition, 3);
  EXPECT_EQ(TextToLong("  -").ErrorPosition, 4);
  EXPECT_EQ(TextToLong("").ErrorPosition, 1);
  EXPECT_EQ(TextToLong("$").ErrorPosition, 2);
  EXPECT_EQ(TextToLong("42 ").ErrorPosition, 3);
}

// The range must be checked on the 32-bit value before it is narrowed, or 65536 would pass as 0.
// 32768 is good syntax for TextToLong and fails only here.
TEST(ParseEntry, SixteenBitFieldsTakeOnly0To32767) {
  const struct {
    std::string text;
    std::optional<int16_t> value;
  } cases[] = {{"0", 0},
               {"32767", 32767},
               {"$7FFF", 32767},
               {"-0", 0},
               {"32768", std::nullopt},
               {"65535", std::nullopt},
               {"65536", std::nullopt},  // would narrow to 0
               {"70000", std::nullopt},
               {"-65535", std::nullopt},  // would narrow to 1
               {"-1", std::nullopt},
               {"-32768", std::nullopt},
               {"$FFFFFFFF", std::nullopt},
               {"junk", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseIntEntry(c.text), c.value) << c.text;
}

TEST(ParseEntry, The32BitFieldTakesOnly0To2147483647) {
  const struct {
    std::string text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},
               {"2147483647", 2147483647},
               {"$7FFFFFFF", 2147483647},
               {"70000", 70000},
               {"2147483648", std::nullopt},
               {"-1", std::nullopt},
               {"-5", std::nullopt},
               {"$FFFFFFFF", std::nullopt},
               {"$80000000", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseLongEntry(c.text), c.value) << c.text;
}

TEST(TextToLong, AgreesWithAnIndependentModel) {
  std::mt19937 random(20261222);
  // Repeated characters weight the draw: the space stands here six times, so leading blanks are
  // common.
  const std::string alphabet = "      ++--$$0123456789000aAfFgx\t.";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    int length = std::uniform_int_distribution<int>(0, 14)(random);
    for (int k = 0; k < length; ++k)
      text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    if (i % 10 == 0) {
      // Long runs: many leading zeros or digits, near the overflow bounds.
      std::string run(std::uniform_int_distribution<int>(1, 40)(random), i % 20 ? '0' : '9');
      // A minus goes in when i divides by 3 and a $ when it divides by 7; i = 210 gives "-$" and
      // zeros, i = 420 gives "-$" and nines.
      text = (i % 3 ? "" : "-") + std::string(i % 7 ? "" : "$") + run +
             std::to_string(std::uniform_int_distribution<uint32_t>()(random));
    }
    auto expected = ModelTextToLong(text);
    TextToLongResult r = TextToLong(text);
    ASSERT_EQ(r.ErrorPosition == 0, expected.has_value()) << "'" << text << "'";
    ASSERT_EQ(r.Value, expected.value_or(0)) << "'" << text << "'";
  }
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  // Byte 0 is left out above, so the 255 others exactly fill the string and byte c stands at index
  // c - 1.
  ShortString<255> upper = UpperCase(ShortString<255>(all));
  for (int c = 1; c < 256; ++c) {
    int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(upper.At(c - 1), expected) << c;
  }
}

}  // namespace

// The screen model's write rules, cursor and colour byte.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace console;

namespace {

// Both ends are included and columns count from 1, so 1 to 6 gives six characters. Cells are
// copied unchanged, so bytes 0 and 255 can be compared too.
std::string RowText(const Screen& s, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.At(c, row).Char);
  return out;
}

TEST(Screen, WriteRules) {
  struct Case {
    const char* what;
    int column, row;
    std::string text;
    int endColumn, endRow;
    std::string row1;  // columns 1 to 6 of the start row afterwards
  };
  const Case cases[] = {
      {"text advances", 1, 1, "abc", 4, 1, "abc   "},
      {"backspace moves left", 1, 1, "abc\bX", 4, 1, "abX   "},
      {"backspace stops at column 1", 1, 1, "\b\b\bX", 2, 1, "X     "},
      {"line feed keeps the column", 3, 1, "a\nb", 5, 2, "  a   "},
      {"carriage return goes to column 1", 4, 1, "ab\rX", 2, 1, "X  ab "},
      {"bell writes nothing", 1, 1, "a\ab", 3, 1, "ab    "},
      {"byte 0 and 255 are shown", 1, 1, std::string("\0\xff", 2), 3, 1,
       std::string("\0\xff    ", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    // The start position is part of the case: a line feed from column 3 must show that the column
    // is kept, and a carriage return from column 4 that it goes back to 1 and not to the start
    // column.
    s.MoveCursor(c.column, c.row);
    s.WriteText(c.text);
    EXPECT_EQ(s.CursorColumn, c.endColumn);
    EXPECT_EQ(s.CursorRow, c.endRow);
    EXPECT_EQ(RowText(s, c.row, 1, 6), c.row1);
  }
}

TEST(Screen, BellIsCounted) {
  Screen s;
  s.WriteText("\a\a");
  EXPECT_EQ(s.Bells, 2u);
}

TEST(Screen, WritingPastColumn80WrapsToTheNextRow) {
  Screen s;
  // Two columns are left on row 3, so "ab" fills 79 and 80, and "c" lands in column 1 of row 4
  // with the cursor behind it in column 2.
  s.MoveCursor(79, 3);
  s.WriteText("abc");
  EXPECT_EQ(RowText(s, 3, 79, 80), "ab");
  EXPECT_EQ(RowText(s, 4, 1, 1), "c");
  EXPECT_EQ(s.CursorColumn, 2);
  EXPECT_EQ(s.CursorRow, 4);
}

TEST(Screen, MovingBelowRow25ScrollsAndBlanksTheNewRowInTheAttribute) {
  for (std::string way : {"\n", "x"}) {
    SCOPED_TRACE(way == "\n" ? "line feed" : "wrap from column 80");
    Screen s;
    s.MoveCursor(1, 1);
    s.WriteText("top");
    s.MoveCursor(1, 2);
    s.WriteText("second");
    // A line feed scrolls from anywhere on row 25, and column 5 shows that it keeps the column.
    // The letter has to fill column 80, or the cursor would simply move right.
    s.MoveCursor(way == "\n" ? 5 : 80, 25);
    s.SetBackground(1);
    s.WriteText(way);
    EXPECT_EQ(RowText(s, 1, 1, 6), "second");
    EXPECT_EQ(s.CursorRow, 25);
    EXPECT_EQ(s.CursorColumn, way == "\n" ? 5 : 1);
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(s.At(c, 25).Char, ' ');
      // Background 1 goes into the high half over the starting foreground 7, which makes 0x17. The
      // colour is set after the text was written, so the new row must take the attribute in force
      // at the scroll.
      ASSERT_EQ(s.At(c, 25).Attribute, 0x17) << c;
    }
    if (way == "x") {
      // The letter was written on row 25 before the wrap, so the scroll has carried it up to row
      // 24.
      EXPECT_EQ(s.At(80, 24).Char, 'x');
    }
  }
}

TEST(Screen, MoveCursorOffTheScreenIsIgnored) {
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 30}}) {
    Screen s;
    s.MoveCursor(10, 10);
    s.MoveCursor(column, row);
    EXPECT_EQ(s.CursorColumn, 10);
    EXPECT_EQ(s.CursorRow, 10);
  }
  Screen s;
  s.MoveCursor(80, 25);
  EXPECT_EQ(s.CursorColumn, 80);
  EXPECT_EQ(s.CursorRow, 25);
}

TEST(Screen, ColourByte) {
  struct Case {
    uint8_t before;
    bool foreground;
    int colour;
    uint8_t after;
  };
  // Bits 0 to 3 are the foreground, 4 to 6 the background and bit 7 blink. Foreground 17 is 1 plus
  // 16, which sets blink: 0x07 becomes 0x81. A foreground below 16 clears blink again, as 0x81
  // with 3 gives 0x03. A background keeps only its low three bits and leaves blink alone: 9 acts
  // as 1, and 0x87 with 4 gives 0xC7.
  const Case cases[] = {
      {0x07, true, 14, 0x0E}, {0x17, true, 15, 0x1F}, {0x07, true, 17, 0x81},
      {0x81, true, 3, 0x03},  {0x07, false, 1, 0x17}, {0x1F, false, 0, 0x0F},
      {0x07, false, 9, 0x17}, {0x87, false, 4, 0xC7}, {0x70, true, 31, 0xFF},
  };
  for (const auto& c : cases) {
    Screen s;
    s.TextAttribute = c.before;
    if (c.foreground) {
      s.SetForeground(c.colour);
    } else {
      s.SetBackground(c.colour);
    }
    EXPECT_EQ(s.TextAttribute, c.after)
        << int(c.before) << (c.foreground ? " fg " : " bg ") << c.colour;
  }
}

TEST(Screen, ClearBlanksInTheAttributeAndHomesTheCursor) {
  Screen s;
  s.WriteText("junk");
  s.SetForeground(14);
  s.SetBackground(1);
  s.Clear();
  EXPECT_EQ(s.CursorColumn, 1);
  EXPECT_EQ(s.CursorRow, 1);
  for (const auto& row : s.Rows)
    for (const Cell& cell : row) ASSERT_EQ(cell, (Cell{' ', 0x1E}));
}

}  // namespace

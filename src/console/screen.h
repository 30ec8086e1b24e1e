// The 80 x 25 character screen as plain data: each cell holds a code-page
// byte and an attribute byte. Positions are 1-based (column, row). Nothing
// here knows the real terminal; the terminal layer shows this model.
//
// Attribute byte: foreground bits 0-3, background bits 4-6, blink bit 7, by
// the 16 colours of the PC text palette.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr uint8_t StartAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t Char = ' ';
  uint8_t Attribute = StartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Screen {
  std::array<std::array<Cell, ScreenColumns>, ScreenRows> Rows{};
  int CursorColumn = 1;
  int CursorRow = 1;
  uint8_t TextAttribute = StartAttribute;
  unsigned Bells = 0;  // how often the bell has rung

  const Cell& At(int column, int row) const { return Rows[row - 1][column - 1]; }
  Cell& At(int column, int row) { return Rows[row - 1][column - 1]; }

  // Blanks every cell in the current attribute; cursor to (1,1).
  void Clear();
  // Ignored when the position is off the screen.
  void MoveCursor(int column, int row);
  // Colours above 15 set the blink bit and use colour mod 16.
  void SetForeground(int colour);
  void SetBackground(int colour);
  // Bell 7, backspace 8, line feed 10 and carriage return 13 act; every other
  // byte is shown. Writing past column 80 wraps, moving below row 25 scrolls.
  void WriteText(std::string_view text);
  // Shows every byte as its glyph, control codes included: for data, such as
  // the names and dates of the user file, which must never move the cursor or
  // ring the bell.
  void WriteGlyphs(std::string_view bytes);

 private:
  void PutGlyph(uint8_t byte);
  void LineFeed();
  void ScrollUp();
};

}  // namespace console

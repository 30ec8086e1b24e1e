// The screen model's writes: the cursor, the attribute, the glyphs and the
// four control codes that act (bell, backspace, line feed, carriage
// return), and scrolling at the last row.
#include "console/screen.h"

namespace console {

void Screen::ScrollUp() {
  // Going downward, each row is read before it is overwritten; the other direction would copy the
  // last row into them all.
  for (int row = 1; row < ScreenRows; ++row) Rows[row - 1] = Rows[row];
  Rows[ScreenRows - 1].fill(Cell{' ', TextAttribute});
}

// Keeps the column: only a carriage return or a wrap goes back to column 1.
void Screen::LineFeed() {
  if (CursorRow == ScreenRows) {
    ScrollUp();
  } else {
    ++CursorRow;
  }
}

void Screen::PutGlyph(uint8_t byte) {
  At(CursorColumn, CursorRow) = Cell{byte, TextAttribute};
  // The wrap comes at once, so the cursor never rests past column 80, and a glyph put at (80,25)
  // already scrolls.
  if (CursorColumn == ScreenColumns) {
    CursorColumn = 1;
    LineFeed();
  } else {
    ++CursorColumn;
  }
}

void Screen::Clear() {
  for (auto& row : Rows) row.fill(Cell{' ', TextAttribute});
  CursorColumn = 1;
  CursorRow = 1;
}

void Screen::MoveCursor(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  CursorColumn = column;
  CursorRow = row;
}

void Screen::SetForeground(int colour) {
  uint8_t blink = colour > 15 ? 0x80 : 0;
  // Colour 20 on attribute 0x17 gives 0x10 | 0x04 | 0x80 = 0x94; a colour up to 15 clears the
  // blink bit.
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (colour & 0x0F) | blink);
}

void Screen::SetBackground(int colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void Screen::WriteText(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 7:
        ++Bells;
        break;
      case 8:
        // Moves without erasing, and does not go back to the row above.
        if (CursorColumn > 1) --CursorColumn;
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        CursorColumn = 1;
        break;
      default:
        PutGlyph(byte);
    }
  }
}

void Screen::WriteGlyphs(std::string_view bytes) {
  // Wrapping and scrolling still apply here.
  for (char c : bytes) PutGlyph(static_cast<uint8_t>(c));
}

}  // namespace console

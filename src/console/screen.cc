#include "console/screen.h"

namespace console {

namespace {

void ScrollUp(Screen& screen) {
  for (int row = 1; row < ScreenRows; ++row) screen.Rows[row - 1] = screen.Rows[row];
  screen.Rows[ScreenRows - 1].fill(Cell{' ', screen.TextAttribute});
}

void LineFeed(Screen& screen) {
  if (screen.CursorRow == ScreenRows) {
    ScrollUp(screen);
  } else {
    ++screen.CursorRow;
  }
}

void PutGlyph(Screen& screen, uint8_t byte) {
  screen.At(screen.CursorColumn, screen.CursorRow) = Cell{byte, screen.TextAttribute};
  if (screen.CursorColumn == ScreenColumns) {
    screen.CursorColumn = 1;
    LineFeed(screen);
  } else {
    ++screen.CursorColumn;
  }
}

}  // namespace

void ClearScreen(Screen& screen) {
  for (auto& row : screen.Rows) row.fill(Cell{' ', screen.TextAttribute});
  screen.CursorColumn = 1;
  screen.CursorRow = 1;
}

void MoveCursor(Screen& screen, int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  screen.CursorColumn = column;
  screen.CursorRow = row;
}

void SetForeground(Screen& screen, int colour) {
  uint8_t blink = colour > 15 ? 0x80 : 0;
  screen.TextAttribute =
      static_cast<uint8_t>((screen.TextAttribute & 0x70) | (colour & 0x0F) | blink);
}

void SetBackground(Screen& screen, int colour) {
  screen.TextAttribute =
      static_cast<uint8_t>((screen.TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void WriteText(Screen& screen, std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 7:
        ++screen.Bells;
        break;
      case 8:
        if (screen.CursorColumn > 1) --screen.CursorColumn;
        break;
      case 10:
        LineFeed(screen);
        break;
      case 13:
        screen.CursorColumn = 1;
        break;
      default:
        PutGlyph(screen, byte);
    }
  }
}

void WriteGlyphs(Screen& screen, std::string_view bytes) {
  for (char c : bytes) PutGlyph(screen, static_cast<uint8_t>(c));
}

}  // namespace console

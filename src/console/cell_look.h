// What a cell of the screen model looks like on the terminal: its glyph as
// the locale can show it, and its colours and attributes as the palette
// shows them; when two cells look alike, and when the pen the terminal
// draws with already draws a cell as it should look. The update writer and
// the motion planner (which may write cells again to cross them) share it.
#pragma once

#include "console/screen.h"
#include "console/terminal_output.h"

namespace console {

// What a cell needs from the terminal.
struct Look {
  char32_t Glyph = U' ';
  bool Blank = false;  // only the background shows
  int Foreground = 0;
  int Background = 0;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
};

Look LookOf(const TerminalOutput& out, const Cell& cell);

// A blank cell shows only its background, so its foreground colour, bold
// and blink do not count.
bool SameLook(const Look& a, const Look& b);

// Whether the current pen draws the look as it is.
bool PenFits(const TerminalOutput& out, const Look& look);

}  // namespace console

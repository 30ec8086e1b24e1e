// A cell's look by the palette: with 16 colours each PC colour is its own;
// with 8, a bright foreground is bold; with none, bright is bold and a
// background other than black is reverse.
#include "console/cell_look.h"

#include "text/code_page.h"

namespace console {

Look LookOf(const TerminalOutput& out, const Cell& cell) {
  const TerminalCapabilities& caps = out.Terminal.Caps;
  Look look;
  look.Glyph = text::GlyphForByte(cell.Char);
  if (!out.Utf8 && look.Glyph > 126) look.Glyph = U'?';
  int fg = cell.Attribute & 0x0F;
  int bg = (cell.Attribute >> 4) & 0x07;
  bool bright = (fg & 8) != 0;
  look.Blink = (cell.Attribute & 0x80) != 0 && caps.Blink != nullptr;
  switch (out.Terminal.Colours) {
    case Palette::Sixteen:
      look.Foreground = fg;
      look.Background = bg;
      break;
    case Palette::Eight:
      look.Foreground = fg & 7;
      look.Background = bg;
      look.Bold = bright && caps.Bold != nullptr;
      break;
    case Palette::None:
      look.Bold = bright && caps.Bold != nullptr;
      look.Reverse = bg != 0 && caps.Reverse != nullptr;
      break;
  }
  // Without colours a reversed blank shows its foreground, so it stays whole.
  look.Blank = look.Glyph == U' ' && out.Terminal.Colours != Palette::None;
  return look;
}

bool SameLook(const Look& a, const Look& b) {
  if (a.Glyph != b.Glyph || a.Background != b.Background || a.Reverse != b.Reverse) return false;
  return a.Blank || (a.Foreground == b.Foreground && a.Bold == b.Bold && a.Blink == b.Blink);
}

bool PenFits(const TerminalOutput& out, const Look& look) {
  const Pen& pen = out.CurrentPen;
  Palette colours = out.Terminal.Colours;
  if (!out.PenKnown || pen.Reverse != look.Reverse) return false;
  if (colours != Palette::None && pen.Background != look.Background) return false;
  if (look.Blank) return true;
  return pen.Bold == look.Bold && pen.Blink == look.Blink &&
         (colours == Palette::None || pen.Foreground == look.Foreground);
}

}  // namespace console

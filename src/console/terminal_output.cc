// The update writer. Every position here is a 1-based terminal position;
// the writer only ever draws within the model's 80 x 25 area.
//
// Cells are compared by what they look like, not by their bytes: a blank
// cell shows only its background, so a change of its foreground colour (or
// of bold or blink) sends nothing, and two bytes with one glyph are alike.
#include "console/terminal_output.h"

#include <cstring>

#include "console/size_notice.h"
#include "text/code_page.h"
#include "text/utf8.h"

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console {

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey)
// against ANSI's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

// A motion's bytes, built before it is chosen.
struct Motion {
  static constexpr size_t Room = 96;
  char Bytes[Room];
  size_t Length = 0;
  bool Valid = false;

  bool Add(const char* s, size_t n) {
    if (Length + n > Room) return Valid = false;
    std::memcpy(Bytes + Length, s, n);
    Length += n;
    return true;
  }
  bool Add(const char* s) { return s != nullptr && Add(s, std::strlen(s)); }
};

Motion Nothing() {
  Motion m;
  m.Valid = true;
  return m;
}

bool Shorter(const Motion& a, const Motion& b) {
  return a.Valid && (!b.Valid || a.Length < b.Length);
}

// A capability with numeric parameters.
Motion Expanded(const char* cap, int a) {
  Motion m;
  if (cap == nullptr) return m;
  m.Valid = m.Add(tiparm(cap, a));
  return m;
}
Motion Expanded(const char* cap, int a, int b) {
  Motion m;
  if (cap == nullptr) return m;
  m.Valid = m.Add(tiparm(cap, a, b));
  return m;
}
Motion Repeated(const char* cap, int times) {
  Motion m;
  if (cap == nullptr) return m;
  m.Valid = true;
  for (int i = 0; i < times && m.Valid; ++i) m.Add(cap);
  return m;
}

Look LookOf(const TerminalOutput& out, const Cell& cell) {
  Look look;
  look.Glyph = text::GlyphForByte(cell.Char);
  if (!out.Utf8 && look.Glyph > 126) look.Glyph = U'?';
  int fg = cell.Attribute & 0x0F;
  int bg = (cell.Attribute >> 4) & 0x07;
  bool bright = (fg & 8) != 0;
  look.Blink = (cell.Attribute & 0x80) != 0 && out.Caps.Blink != nullptr;
  switch (out.Colours) {
    case Palette::Sixteen:
      look.Foreground = fg;
      look.Background = bg;
      break;
    case Palette::Eight:
      look.Foreground = fg & 7;
      look.Background = bg;
      look.Bold = bright && out.Caps.Bold != nullptr;
      break;
    case Palette::None:
      look.Bold = bright && out.Caps.Bold != nullptr;
      look.Reverse = bg != 0 && out.Caps.Reverse != nullptr;
      break;
  }
  // Without colours a reversed blank shows its foreground, so it stays whole.
  look.Blank = look.Glyph == U' ' && out.Colours != Palette::None;
  return look;
}

bool SameLook(const Look& a, const Look& b) {
  if (a.Glyph != b.Glyph || a.Background != b.Background || a.Reverse != b.Reverse) return false;
  return a.Blank || (a.Foreground == b.Foreground && a.Bold == b.Bold && a.Blink == b.Blink);
}

bool PenFits(const TerminalOutput& out, const Look& look) {
  const Pen& pen = out.CurrentPen;
  if (!out.PenKnown || pen.Reverse != look.Reverse) return false;
  if (out.Colours != Palette::None && pen.Background != look.Background) return false;
  if (look.Blank) return true;
  return pen.Bold == look.Bold && pen.Blink == look.Blink &&
         (out.Colours == Palette::None || pen.Foreground == look.Foreground);
}

void Append(TerminalOutput& out, const char* s, size_t n) {
  OutputBuffer& b = *out.Buffer;
  while (n > 0) {
    if (b.Length == b.Capacity) {
      if (b.Flush == nullptr) return;
      b.Flush(b);
      if (b.Length == b.Capacity) return;
    }
    size_t part = b.Capacity - b.Length < n ? b.Capacity - b.Length : n;
    std::memcpy(b.Data + b.Length, s, part);
    b.Length += part;
    s += part;
    n -= part;
  }
}

void Append(TerminalOutput& out, const char* s) {
  if (s != nullptr) Append(out, s, std::strlen(s));
}

// The length of the padding at s ("$<" digits, one decimal place, "*" and
// "/" in either order, ">"), or 0 when s does not start with one.
size_t PaddingAt(const char* s) {
  if (s[0] != '$' || s[1] != '<') return 0;
  size_t i = 2;
  bool digits = false;
  while (s[i] >= '0' && s[i] <= '9') digits = true, ++i;
  if (s[i] == '.') {
    ++i;
    while (s[i] >= '0' && s[i] <= '9') digits = true, ++i;
  }
  if (!digits) return 0;
  for (int k = 0; k < 2 && (s[i] == '*' || s[i] == '/'); ++k) ++i;
  return s[i] == '>' ? i + 1 : 0;
}

// Points each capability of out.Caps at its copy without padding.
void StripCapabilities(TerminalOutput& out) {
  TerminalCapabilities& c = out.Caps;
  const char** strings[] = {
      &c.CursorAddress,
      &c.ColumnAddress,
      &c.RowAddress,
      &c.CursorRight,
      &c.CursorLeft,
      &c.CursorDown,
      &c.CursorUp,
      &c.ParmRight,
      &c.ParmLeft,
      &c.ParmDown,
      &c.ParmUp,
      &c.CarriageReturn,
      &c.Home,
      &c.ClearScreen,
      &c.ExitAttributes,
      &c.Bold,
      &c.Blink,
      &c.Reverse,
      &c.Bell,
      &c.SetAnsiForeground,
      &c.SetAnsiBackground,
      &c.SetForeground,
      &c.SetBackground,
  };
  size_t used = 0;
  for (const char** s : strings) {
    if (*s == nullptr) continue;
    char* to = out.CapabilityText + used;
    int n = WithoutPadding(*s, to, sizeof out.CapabilityText - used);
    if (n < 0) continue;  // no room: kept as it is
    *s = to;
    used += static_cast<size_t>(n) + 1;
  }
}

void AppendGlyph(TerminalOutput& out, char32_t glyph) {
  char bytes[4];
  Append(out, bytes, text::EncodeUtf8(glyph, bytes));
}

void ResetPen(TerminalOutput& out) {
  Append(out, out.Caps.ExitAttributes);
  out.CurrentPen = Pen{};
  out.PenKnown = true;
}

void SetPen(TerminalOutput& out, const Look& look) {
  Pen& pen = out.CurrentPen;
  // Attributes go off only all together, colours with them.
  bool mustReset = !out.PenKnown || (pen.Reverse && !look.Reverse) ||
                   (!look.Blank && ((pen.Bold && !look.Bold) || (pen.Blink && !look.Blink)));
  if (mustReset) ResetPen(out);
  if (!look.Blank && look.Bold && !pen.Bold) {
    Append(out, out.Caps.Bold);
    pen.Bold = true;
  }
  if (!look.Blank && look.Blink && !pen.Blink) {
    Append(out, out.Caps.Blink);
    pen.Blink = true;
  }
  if (look.Reverse && !pen.Reverse) {
    Append(out, out.Caps.Reverse);
    pen.Reverse = true;
  }
  if (out.Colours == Palette::None) return;
  if (!look.Blank && pen.Foreground != look.Foreground) {
    Append(out, out.ForegroundStrings[look.Foreground]);
    pen.Foreground = look.Foreground;
  }
  if (pen.Background != look.Background) {
    Append(out, out.BackgroundStrings[look.Background]);
    pen.Background = look.Background;
  }
}

// Rewriting the cells from column `from` up to `to` (exclusive) on `row`,
// which already show what the model holds: possible when the current pen
// draws them as they are.
Motion Overwrite(const TerminalOutput& out, const Screen& model, int row, int from, int to) {
  Motion m;
  if (row > ScreenRows || from < 1 || to > ScreenColumns + 1) return m;
  m.Valid = true;
  for (int column = from; column < to && m.Valid; ++column) {
    Look want = LookOf(out, model.At(column, row));
    if (!out.ShownValid || !SameLook(want, LookOf(out, out.Shown.At(column, row))) ||
        !PenFits(out, want))
      return Motion{};
    char bytes[4];
    m.Add(bytes, text::EncodeUtf8(want.Glyph, bytes));
  }
  return m;
}

// Along the row, from `from` to `to`.
Motion Across(const TerminalOutput& out, const Screen& model, int row, int from, int to) {
  const TerminalCapabilities& c = out.Caps;
  if (from == to) return Nothing();
  Motion best = Expanded(c.ColumnAddress, to - 1);
  auto consider = [&best](const Motion& m) {
    if (Shorter(m, best)) best = m;
  };
  if (to > from) {
    consider(Expanded(c.ParmRight, to - from));
    consider(Repeated(c.CursorRight, to - from));
    consider(Overwrite(out, model, row, from, to));
  } else {
    consider(Expanded(c.ParmLeft, from - to));
    consider(Repeated(c.CursorLeft, from - to));
  }
  if (c.CarriageReturn != nullptr && to < from) {
    Motion fromStart = Across(out, model, row, 1, to);
    Motion viaReturn;
    viaReturn.Valid = viaReturn.Add(c.CarriageReturn) && fromStart.Valid &&
                      viaReturn.Add(fromStart.Bytes, fromStart.Length);
    consider(viaReturn);
  }
  return best;
}

// Up or down the column.
Motion UpDown(const TerminalOutput& out, int from, int to) {
  const TerminalCapabilities& c = out.Caps;
  if (from == to) return Nothing();
  Motion best = Expanded(c.RowAddress, to - 1);
  auto consider = [&best](const Motion& m) {
    if (Shorter(m, best)) best = m;
  };
  if (to > from) {
    consider(Expanded(c.ParmDown, to - from));
    consider(Repeated(c.CursorDown, to - from));
  } else {
    consider(Expanded(c.ParmUp, from - to));
    consider(Repeated(c.CursorUp, from - to));
  }
  return best;
}

void MoveTo(TerminalOutput& out, const Screen& model, int row, int column) {
  if (out.CursorRow == row && out.CursorColumn == column) return;
  const Pen& pen = out.CurrentPen;
  if (!out.Caps.MoveInStandout && out.PenKnown && (pen.Bold || pen.Blink || pen.Reverse))
    ResetPen(out);
  Motion best = Expanded(out.Caps.CursorAddress, row - 1, column - 1);
  if (out.CursorRow != 0 && out.CursorColumn != 0) {
    Motion vertical = UpDown(out, out.CursorRow, row);
    Motion horizontal = Across(out, model, row, out.CursorColumn, column);
    Motion both = vertical;
    if (both.Valid && horizontal.Valid) {
      both.Add(horizontal.Bytes, horizontal.Length);
      if (Shorter(both, best)) best = both;
    }
  }
  if (out.Caps.Home != nullptr) {
    Motion viaHome;
    viaHome.Valid = viaHome.Add(out.Caps.Home);
    Motion down = UpDown(out, 1, row);
    Motion across = Across(out, model, row, 1, column);
    if (viaHome.Valid && down.Valid && across.Valid) {
      viaHome.Add(down.Bytes, down.Length);
      viaHome.Add(across.Bytes, across.Length);
      if (Shorter(viaHome, best)) best = viaHome;
    }
  }
  Append(out, best.Bytes, best.Length);
  out.CursorRow = row;
  out.CursorColumn = column;
}

// After writing a cell in `column`: at the right edge the terminal may
// wrap, or wait to, so the position is unknown.
void Advance(TerminalOutput& out, int column) {
  if (column >= out.Columns) {
    out.CursorRow = out.CursorColumn = 0;
  } else {
    out.CursorColumn = column + 1;
  }
}

// Clears the terminal for a full redraw. True if every model cell then
// shows as a blank on black, so that only the others need writing.
bool ClearForRedraw(TerminalOutput& out) {
  ResetPen(out);
  if (out.Caps.ClearScreen == nullptr) {
    out.CursorRow = out.CursorColumn = 0;
    return false;
  }
  bool blackBlanks = out.Colours == Palette::None;
  if (out.Colours != Palette::None && out.Caps.BackColourErase) {
    Append(out, out.BackgroundStrings[0]);
    out.CurrentPen.Background = 0;
    blackBlanks = true;
  }
  Append(out, out.Caps.ClearScreen);
  out.CursorRow = out.CursorColumn = 1;
  return blackBlanks;
}

// The notice's pieces as terminal bytes: each row from its first column.
void StartNoticeRow(void* context, int row) {
  AppendCursorAddress(*static_cast<TerminalOutput*>(context), row, 1);
}
void PutNoticePiece(void* context, std::string_view bytes) {
  Append(*static_cast<TerminalOutput*>(context), bytes.data(), bytes.size());
}

}  // namespace

int WithoutPadding(const char* capability, char* to, size_t room) {
  size_t length = 0;
  for (const char* s = capability; *s != 0;) {
    if (size_t padding = PaddingAt(s)) {
      s += padding;
      continue;
    }
    if (length + 1 >= room) return -1;
    to[length++] = *s++;
  }
  if (room == 0) return -1;
  to[length] = 0;
  return static_cast<int>(length);
}

void SetUpOutput(TerminalOutput& out, const TerminalCapabilities& given, bool utf8) {
  out.Caps = given;
  StripCapabilities(out);
  const TerminalCapabilities& caps = out.Caps;
  out.Utf8 = utf8;
  bool ansi = caps.SetAnsiForeground != nullptr && caps.SetAnsiBackground != nullptr;
  bool pc = caps.SetForeground != nullptr && caps.SetBackground != nullptr;
  if (caps.Colours >= 16 && ansi) {
    out.Colours = Palette::Sixteen;
  } else if (caps.Colours >= 8 && (ansi || pc)) {
    out.Colours = Palette::Eight;
  } else {
    out.Colours = Palette::None;
  }
  auto set = [&](char* to, const char* cap, int colour) {
    to[0] = 0;
    const char* s = tiparm(cap, colour);
    if (s != nullptr && std::strlen(s) < ColourStringSize) std::strcpy(to, s);
  };
  if (out.Colours != Palette::None) {
    for (int c = 0; c < 16; ++c) {
      int terminalColour = AnsiColour[c & 7] + (out.Colours == Palette::Sixteen ? (c & 8) : 0);
      if (ansi) {
        set(out.ForegroundStrings[c], caps.SetAnsiForeground, terminalColour);
      } else {
        set(out.ForegroundStrings[c], caps.SetForeground, c & 7);
      }
    }
    for (int c = 0; c < 8; ++c) {
      if (ansi) {
        set(out.BackgroundStrings[c], caps.SetAnsiBackground, AnsiColour[c]);
      } else {
        set(out.BackgroundStrings[c], caps.SetBackground, c);
      }
    }
  }
  ForgetShown(out);
}

void ForgetShown(TerminalOutput& out) {
  out.ShownValid = false;
  out.CursorRow = out.CursorColumn = 0;
  out.PenKnown = false;
}

void AppendUpdate(TerminalOutput& out, const Screen& model) {
  bool everyCell = false;
  if (!out.ShownValid) {
    everyCell = !ClearForRedraw(out);
    for (auto& row : out.Shown.Rows) row.fill(Cell{' ', 0x00});
    out.ShownValid = true;
  }
  int rows = out.Rows < ScreenRows ? out.Rows : ScreenRows;
  // Where writing the bottom right cell would scroll the terminal, it is
  // left as it is.
  bool lastCellScrolls = out.Caps.AutoMargins && !out.Caps.NewlineGlitch;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& want = model.At(column, row);
      Cell& shown = out.Shown.At(column, row);
      if (!everyCell && want == shown) continue;
      Look look = LookOf(out, want);
      if (!everyCell && SameLook(look, LookOf(out, shown))) continue;
      if (lastCellScrolls && row == out.Rows && column == out.Columns) continue;
      MoveTo(out, model, row, column);
      SetPen(out, look);
      AppendGlyph(out, look.Glyph);
      shown = want;
      Advance(out, column);
    }
  }
  if (model.Bells != out.BellsRung) {
    Append(out, out.Caps.Bell);
    out.BellsRung = model.Bells;
  }
  if (model.CursorRow <= rows) MoveTo(out, model, model.CursorRow, model.CursorColumn);
}

void AppendNotice(TerminalOutput& out, std::string_view request, std::string_view wayOut) {
  ResetPen(out);
  Append(out, out.Caps.ClearScreen);
  bool lastCellScrolls = out.Caps.AutoMargins && !out.Caps.NewlineGlitch;
  LayOutNotice(out.Columns, out.Rows, lastCellScrolls, request, wayOut,
               NoticeSink{StartNoticeRow, PutNoticePiece, &out});
  ForgetShown(out);
  out.PenKnown = true;
}

void AppendBytes(TerminalOutput& out, std::string_view bytes) {
  Append(out, bytes.data(), bytes.size());
}

void AppendCursorAddress(TerminalOutput& out, int row, int column) {
  if (out.Caps.CursorAddress != nullptr)
    Append(out, tiparm(out.Caps.CursorAddress, row - 1, column - 1));
  out.CursorRow = row;
  out.CursorColumn = column;
}

}  // namespace console

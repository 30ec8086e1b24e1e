// The update writer. Every position here is a 1-based terminal position;
// the writer only ever draws within the model's 80 x 25 area.
//
// Cells are compared by what they look like, not by their bytes: a blank
// cell shows only its background, so a change of its foreground colour (or
// of bold or blink) sends nothing, and two bytes with one glyph are alike.
#include "console/terminal_output.h"

#include <cstring>

#include "console/cell_look.h"
#include "console/cursor_motion.h"
#include "console/size_notice.h"
#include "text/utf8.h"

namespace console {

namespace {

// Whether writing the bottom right cell scrolls the terminal: automatic
// margins without the newline glitch that holds the cursor there.
bool LastCellScrolls(const TerminalOutput& out) {
  return out.Terminal.Caps.AutoMargins && !out.Terminal.Caps.NewlineGlitch;
}

void Append(TerminalOutput& out, const char* s, size_t n) {
  OutputBuffer& b = *out.Buffer;
  while (n > 0) {
    if (b.Length == b.Capacity) {
      if (b.Sink == nullptr) return;
      b.Flush();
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

void AppendGlyph(TerminalOutput& out, char32_t glyph) {
  char bytes[4];
  Append(out, bytes, text::EncodeUtf8(glyph, bytes));
}

void ResetPen(TerminalOutput& out) {
  Append(out, out.Terminal.Caps.ExitAttributes);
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
    Append(out, out.Terminal.Caps.Bold);
    pen.Bold = true;
  }
  if (!look.Blank && look.Blink && !pen.Blink) {
    Append(out, out.Terminal.Caps.Blink);
    pen.Blink = true;
  }
  if (look.Reverse && !pen.Reverse) {
    Append(out, out.Terminal.Caps.Reverse);
    pen.Reverse = true;
  }
  if (out.Terminal.Colours == Palette::None) return;
  if (!look.Blank && pen.Foreground != look.Foreground) {
    Append(out, out.Terminal.ForegroundStrings[look.Foreground]);
    pen.Foreground = look.Foreground;
  }
  if (pen.Background != look.Background) {
    Append(out, out.Terminal.BackgroundStrings[look.Background]);
    pen.Background = look.Background;
  }
}

void MoveTo(TerminalOutput& out, const Screen& model, int row, int column) {
  if (out.CursorRow == row && out.CursorColumn == column) return;
  const Pen& pen = out.CurrentPen;
  if (!out.Terminal.Caps.MoveInStandout && out.PenKnown && (pen.Bold || pen.Blink || pen.Reverse))
    ResetPen(out);
  AppendCursorMotion(out, model, row, column);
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

// Two blanks on one background look alike wherever colours show: most
// cells of a full redraw, told apart here without working out their looks.
bool BlanksAlike(const TerminalOutput& out, const Cell& a, const Cell& b) {
  return out.Terminal.Colours != Palette::None && a.Char == ' ' && b.Char == ' ' &&
         ((a.Attribute ^ b.Attribute) & 0x70) == 0;
}

// Clears the terminal for a full redraw. True if every model cell then
// shows as a blank on black, so that only the others need writing.
bool ClearForRedraw(TerminalOutput& out) {
  ResetPen(out);
  if (out.Terminal.Caps.ClearScreen == nullptr) {
    out.CursorRow = out.CursorColumn = 0;
    return false;
  }
  bool blackBlanks = out.Terminal.Colours == Palette::None;
  if (out.Terminal.Colours != Palette::None && out.Terminal.Caps.BackColourErase) {
    Append(out, out.Terminal.BackgroundStrings[0]);
    out.CurrentPen.Background = 0;
    blackBlanks = true;
  }
  Append(out, out.Terminal.Caps.ClearScreen);
  out.CursorRow = out.CursorColumn = 1;
  return blackBlanks;
}

// The notice's pieces as terminal bytes: each row from its first column.
class NoticeBytes final : public NoticeWriter {
 public:
  explicit NoticeBytes(TerminalOutput& out) : out_(out) {}
  void StartRow(int row) override { AppendCursorAddress(out_, row, 1); }
  void Put(std::string_view bytes) override { Append(out_, bytes.data(), bytes.size()); }

 private:
  TerminalOutput& out_;
};

}  // namespace

void OutputBuffer::Flush() {
  if (Sink != nullptr) Sink->Send(std::string_view(Data, Length));
  Length = 0;
}

void SetUpOutput(TerminalOutput& out, const TerminalCapabilities& given, bool utf8) {
  PrepareCapabilities(out.Terminal, given);
  out.Lengths = MotionLengths{};
  out.Utf8 = utf8;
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
  bool lastCellScrolls = LastCellScrolls(out);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& want = model.At(column, row);
      Cell& shown = out.Shown.At(column, row);
      if (!everyCell && (want == shown || BlanksAlike(out, want, shown))) continue;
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
    Append(out, out.Terminal.Caps.Bell);
    out.BellsRung = model.Bells;
  }
  if (model.CursorRow <= rows) MoveTo(out, model, model.CursorRow, model.CursorColumn);
}

void AppendNotice(TerminalOutput& out, std::string_view request, std::string_view wayOut) {
  ResetPen(out);
  Append(out, out.Terminal.Caps.ClearScreen);
  bool lastCellScrolls = LastCellScrolls(out);
  NoticeBytes writer(out);
  LayOutNotice(out.Columns, out.Rows, lastCellScrolls, request, wayOut, writer);
  ForgetShown(out);
  out.PenKnown = true;
}

void AppendBytes(TerminalOutput& out, std::string_view bytes) {
  Append(out, bytes.data(), bytes.size());
}

void AppendCursorAddress(TerminalOutput& out, int row, int column) {
  Append(out, ExpandCursorAddress(out.Terminal.Caps, row - 1, column - 1));
  out.CursorRow = row;
  out.CursorColumn = column;
}

}  // namespace console

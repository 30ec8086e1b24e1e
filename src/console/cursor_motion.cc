// The planner weighs each way by its length (the motions' expansions are
// measured once each, terminal_capabilities.h), keeps the first of equally
// short ways in the order they are weighed, and expands the winner alone.
// A way longer than LongestMotion is never taken: some shorter way exists.
#include "console/cursor_motion.h"

#include <cstring>

#include "console/cell_look.h"
#include "text/utf8.h"

namespace console {

namespace {

constexpr int LongestMotion = 96;

// A length of -1 is a way that cannot be taken.
bool Shorter(int a, int b) {
  return a >= 0 && (b < 0 || a < b);
}
int Fit(int length) {
  return length >= 0 && length <= LongestMotion ? length : -1;
}
int Sum(int a, int b) {
  return a < 0 || b < 0 ? -1 : Fit(a + b);
}
int StringLength(const char* s) {
  return s == nullptr ? -1 : Fit(static_cast<int>(std::strlen(s)));
}
int Repeated(const char* step, int times) {
  return step == nullptr ? -1 : Fit(times * static_cast<int>(std::strlen(step)));
}

// How a leg along one axis goes.
enum class Way { Stay, Address, Parameter, Steps, Rewrite };

struct Leg {
  int Length = -1;
  Way How = Way::Stay;
  bool Return = false;  // across: a carriage return first, then from column 1

  void Consider(const Leg& other) {
    if (Shorter(other.Length, Length)) *this = other;
  }
};

// Writing the cells from column `from` up to `to` (exclusive) on `row` again,
// which already show what the model holds: possible when the current pen
// draws them as they are. Its length, or -1 when it is not possible or not
// shorter than `shorterThan` bytes (every cell takes one byte at least).
int RewriteLength(const TerminalOutput& out, const Screen& model, int row, int from, int to,
                  int shorterThan) {
  if (row > ScreenRows || from < 1 || to > ScreenColumns + 1 || !out.ShownValid) return -1;
  if (to - from >= shorterThan) return -1;
  int length = 0;
  for (int column = from; column < to; ++column) {
    Look want = LookOf(out, model.At(column, row));
    if (!SameLook(want, LookOf(out, out.Shown.At(column, row))) || !PenFits(out, want)) return -1;
    char bytes[4];
    length += static_cast<int>(text::EncodeUtf8(want.Glyph, bytes));
    if (length >= shorterThan) return -1;
  }
  return length;
}

// Along the row, from column `from` to `to`.
Leg Across(TerminalOutput& out, const Screen& model, int row, int from, int to) {
  const TerminalCapabilities& c = out.Terminal.Caps;
  MotionLengths& lengths = out.Lengths;
  if (from == to) return {0, Way::Stay};
  Leg best{Fit(MotionLength(lengths, c, Motion::ColumnAddress, to - 1)), Way::Address};
  if (to > from) {
    best.Consider({Fit(MotionLength(lengths, c, Motion::ParmRight, to - from)), Way::Parameter});
    best.Consider({Repeated(c.CursorRight, to - from), Way::Steps});
    int shorterThan = best.Length >= 0 ? best.Length : LongestMotion + 1;
    best.Consider({RewriteLength(out, model, row, from, to, shorterThan), Way::Rewrite});
  } else {
    best.Consider({Fit(MotionLength(lengths, c, Motion::ParmLeft, from - to)), Way::Parameter});
    best.Consider({Repeated(c.CursorLeft, from - to), Way::Steps});
  }
  if (c.CarriageReturn != nullptr && to < from) {
    Leg viaReturn = Across(out, model, row, 1, to);
    viaReturn.Length = Sum(StringLength(c.CarriageReturn), viaReturn.Length);
    viaReturn.Return = true;
    best.Consider(viaReturn);
  }
  return best;
}

// Up or down the column, from row `from` to `to`.
Leg UpDown(TerminalOutput& out, int from, int to) {
  const TerminalCapabilities& c = out.Terminal.Caps;
  MotionLengths& lengths = out.Lengths;
  if (from == to) return {0, Way::Stay};
  Leg best{Fit(MotionLength(lengths, c, Motion::RowAddress, to - 1)), Way::Address};
  if (to > from) {
    best.Consider({Fit(MotionLength(lengths, c, Motion::ParmDown, to - from)), Way::Parameter});
    best.Consider({Repeated(c.CursorDown, to - from), Way::Steps});
  } else {
    best.Consider({Fit(MotionLength(lengths, c, Motion::ParmUp, from - to)), Way::Parameter});
    best.Consider({Repeated(c.CursorUp, from - to), Way::Steps});
  }
  return best;
}

void AppendString(TerminalOutput& out, const char* s) {
  if (s != nullptr) AppendBytes(out, s);
}

void AppendSteps(TerminalOutput& out, const char* step, int times) {
  for (int i = 0; i < times; ++i) AppendString(out, step);
}

void AppendAcross(TerminalOutput& out, const Screen& model, int row, int from, int to,
                  const Leg& leg) {
  const TerminalCapabilities& c = out.Terminal.Caps;
  if (leg.Return) {
    AppendString(out, c.CarriageReturn);
    from = 1;
  }
  bool right = to > from;
  switch (leg.How) {
    case Way::Stay:
      break;
    case Way::Address:
      AppendString(out, ExpandMotion(c, Motion::ColumnAddress, to - 1));
      break;
    case Way::Parameter:
      AppendString(out, right ? ExpandMotion(c, Motion::ParmRight, to - from)
                              : ExpandMotion(c, Motion::ParmLeft, from - to));
      break;
    case Way::Steps:
      AppendSteps(out, right ? c.CursorRight : c.CursorLeft, right ? to - from : from - to);
      break;
    case Way::Rewrite:
      for (int column = from; column < to; ++column) {
        char bytes[4];
        size_t n = text::EncodeUtf8(LookOf(out, model.At(column, row)).Glyph, bytes);
        AppendBytes(out, std::string_view(bytes, n));
      }
      break;
  }
}

void AppendUpDown(TerminalOutput& out, int from, int to, const Leg& leg) {
  const TerminalCapabilities& c = out.Terminal.Caps;
  bool down = to > from;
  switch (leg.How) {
    case Way::Stay:
    case Way::Rewrite:
      break;
    case Way::Address:
      AppendString(out, ExpandMotion(c, Motion::RowAddress, to - 1));
      break;
    case Way::Parameter:
      AppendString(out, down ? ExpandMotion(c, Motion::ParmDown, to - from)
                             : ExpandMotion(c, Motion::ParmUp, from - to));
      break;
    case Way::Steps:
      AppendSteps(out, down ? c.CursorDown : c.CursorUp, down ? to - from : from - to);
      break;
  }
}

}  // namespace

void AppendCursorMotion(TerminalOutput& out, const Screen& model, int row, int column) {
  const TerminalCapabilities& c = out.Terminal.Caps;
  enum class Route { Address, FromCursor, FromHome };
  Route route = Route::Address;
  int best = Fit(CursorAddressLength(out.Lengths, c, row - 1, column - 1));
  Leg vertical, horizontal;
  bool cursorKnown = out.CursorRow != 0 && out.CursorColumn != 0;
  if (cursorKnown) {
    vertical = UpDown(out, out.CursorRow, row);
    horizontal = Across(out, model, row, out.CursorColumn, column);
    int length = Sum(vertical.Length, horizontal.Length);
    if (Shorter(length, best)) {
      best = length;
      route = Route::FromCursor;
    }
  }
  if (c.Home != nullptr) {
    Leg down = UpDown(out, 1, row);
    Leg across = Across(out, model, row, 1, column);
    int length = Sum(Sum(StringLength(c.Home), down.Length), across.Length);
    if (Shorter(length, best)) {
      best = length;
      route = Route::FromHome;
      vertical = down;
      horizontal = across;
    }
  }
  if (best >= 0) {
    switch (route) {
      case Route::Address:
        AppendString(out, ExpandCursorAddress(c, row - 1, column - 1));
        break;
      case Route::FromCursor:
        AppendUpDown(out, out.CursorRow, row, vertical);
        AppendAcross(out, model, row, out.CursorColumn, column, horizontal);
        break;
      case Route::FromHome:
        AppendString(out, c.Home);
        AppendUpDown(out, 1, row, vertical);
        AppendAcross(out, model, row, 1, column, horizontal);
        break;
    }
  }
  out.CursorRow = row;
  out.CursorColumn = column;
}

}  // namespace console

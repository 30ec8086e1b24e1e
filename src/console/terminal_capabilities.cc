// The capabilities' set-up: padding taken out, the palette chosen and its
// colours expanded, and the cursor motions expanded on request, their
// lengths kept.
#include "console/terminal_capabilities.h"

#include <cstring>

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console {

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey)
// against ANSI's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

// Points each capability of sent.Caps at its copy without padding.
void StripCapabilities(SentCapabilities& sent) {
  TerminalCapabilities& c = sent.Caps;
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
    char* to = sent.Text + used;
    int n = WithoutPadding(*s, to, sizeof sent.Text - used);
    if (n < 0) continue;  // no room: kept as it is
    *s = to;
    used += static_cast<size_t>(n) + 1;
  }
}

// Whether the terminal sets colours by their ANSI numbers (setaf, setab).
bool HasAnsiColours(const TerminalCapabilities& caps) {
  return caps.SetAnsiForeground != nullptr && caps.SetAnsiBackground != nullptr;
}

Palette PaletteOf(const TerminalCapabilities& caps) {
  bool ansi = HasAnsiColours(caps);
  bool pc = caps.SetForeground != nullptr && caps.SetBackground != nullptr;
  if (caps.Colours >= 16 && ansi) return Palette::Sixteen;
  if (caps.Colours >= 8 && (ansi || pc)) return Palette::Eight;
  return Palette::None;
}

void ExpandColours(SentCapabilities& sent) {
  const TerminalCapabilities& caps = sent.Caps;
  bool ansi = HasAnsiColours(caps);
  auto set = [](char* to, const char* cap, int colour) {
    to[0] = 0;
    const char* s = tiparm(cap, colour);
    if (s != nullptr && std::strlen(s) < ColourStringSize) std::strcpy(to, s);
  };
  for (int c = 0; c < 16; ++c) {
    int terminalColour = AnsiColour[c & 7] + (sent.Colours == Palette::Sixteen ? (c & 8) : 0);
    if (ansi) {
      set(sent.ForegroundStrings[c], caps.SetAnsiForeground, terminalColour);
    } else {
      set(sent.ForegroundStrings[c], caps.SetForeground, c & 7);
    }
  }
  for (int c = 0; c < 8; ++c) {
    if (ansi) {
      set(sent.BackgroundStrings[c], caps.SetAnsiBackground, AnsiColour[c]);
    } else {
      set(sent.BackgroundStrings[c], caps.SetBackground, c);
    }
  }
}

const char* MotionCapability(const TerminalCapabilities& caps, Motion motion) {
  switch (motion) {
    case Motion::ColumnAddress:
      return caps.ColumnAddress;
    case Motion::RowAddress:
      return caps.RowAddress;
    case Motion::ParmRight:
      return caps.ParmRight;
    case Motion::ParmLeft:
      return caps.ParmLeft;
    case Motion::ParmDown:
      return caps.ParmDown;
    case Motion::ParmUp:
      return caps.ParmUp;
  }
  return nullptr;
}

// The kept form of an expansion's length.
uint8_t Kept(const char* expansion) {
  if (expansion == nullptr) return MotionLengths::NoExpansion;
  size_t length = std::strlen(expansion);
  if (length > MotionLengths::LongestKeptLength) length = MotionLengths::LongestKeptLength;
  return static_cast<uint8_t>(length + 1);
}

int FromKept(uint8_t kept) {
  return kept == MotionLengths::NoExpansion ? -1 : kept - 1;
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

void PrepareCapabilities(SentCapabilities& sent, const TerminalCapabilities& given) {
  sent.Caps = given;
  StripCapabilities(sent);
  sent.Colours = PaletteOf(sent.Caps);
  if (sent.Colours != Palette::None) ExpandColours(sent);
}

const char* ExpandMotion(const TerminalCapabilities& caps, Motion motion, int parameter) {
  const char* cap = MotionCapability(caps, motion);
  return cap == nullptr ? nullptr : tiparm(cap, parameter);
}

const char* ExpandCursorAddress(const TerminalCapabilities& caps, int row, int column) {
  return caps.CursorAddress == nullptr ? nullptr : tiparm(caps.CursorAddress, row, column);
}

int MotionLength(MotionLengths& lengths, const TerminalCapabilities& caps, Motion motion,
                 int parameter) {
  int kind = static_cast<int>(motion);
  if (kind < 0 || kind >= MotionKinds || parameter < 0 || parameter > ScreenColumns)
    return FromKept(Kept(ExpandMotion(caps, motion, parameter)));
  uint8_t& kept = lengths.ByParameter[kind][parameter];
  if (kept == 0) kept = Kept(ExpandMotion(caps, motion, parameter));
  return FromKept(kept);
}

int CursorAddressLength(MotionLengths& lengths, const TerminalCapabilities& caps, int row,
                        int column) {
  if (row < 0 || row >= ScreenRows || column < 0 || column >= ScreenColumns)
    return FromKept(Kept(ExpandCursorAddress(caps, row, column)));
  uint8_t& kept = lengths.CursorAddress[row][column];
  if (kept == 0) kept = Kept(ExpandCursorAddress(caps, row, column));
  return FromKept(kept);
}

}  // namespace console

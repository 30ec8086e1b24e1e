#include "console/terminal_keys.h"

#include <curses.h>

#include "console/code_page.h"

namespace console::terminal {

namespace {

KeyBytes Extended(int scanCode) {
  return {{0, static_cast<uint8_t>(scanCode)}, 2};
}
KeyBytes Ordinary(uint8_t code) {
  return {{code, 0}, 1};
}

// ncurses numbers shifted and modified function keys on from F12: F13 to F24
// are Shift+F1..F12, F25 to F36 Ctrl+F1..F12, F49 to F60 Alt+F1..F12.
struct FunctionKeyRow {
  int firstCursesKey;  // n of KEY_F(n) for F1 of this row
  int firstScanCode;   // F1 to F10
  int f11ScanCode;     // F11, then F12 one above
};
constexpr FunctionKeyRow FunctionKeyRows[] = {
    {1, 59, 133},    // plain
    {13, 84, 135},   // Shift
    {25, 94, 137},   // Ctrl
    {49, 104, 139},  // Alt
};

struct NamedKey {
  int cursesKey;
  int scanCode;
};
constexpr NamedKey NamedKeys[] = {
    {KEY_UP, 72},   {KEY_DOWN, 80}, {KEY_LEFT, 75},  {KEY_RIGHT, 77},
    {KEY_HOME, 71}, {KEY_END, 79},  {KEY_PPAGE, 73}, {KEY_NPAGE, 81},
    {KEY_IC, 82},   {KEY_DC, 83},   {KEY_B2, 76},    {KEY_BTAB, 15},
    {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},
};

}  // namespace

KeyBytes DecodeKeyCode(int keyCode) {
  if (keyCode == KEY_BACKSPACE) return Ordinary(8);
  if (keyCode == KEY_ENTER) return Ordinary(13);
  for (const auto& row : FunctionKeyRows) {
    int n = keyCode - KEY_F(row.firstCursesKey);
    if (n >= 0 && n < 10) return Extended(row.firstScanCode + n);
    if (n == 10 || n == 11) return Extended(row.f11ScanCode + n - 10);
  }
  for (const auto& key : NamedKeys) {
    if (key.cursesKey == keyCode) return Extended(key.scanCode);
  }
  return {};
}

KeyBytes DecodeCharacter(char32_t character) {
  if (character == 127) return Ordinary(8);
  auto byte = ByteForCharacter(character);
  if (!byte) return {};
  return Ordinary(*byte);
}

KeyBytes DecodeAltDigit(char32_t digit) {
  if (digit == U'0') return Extended(68);
  if (digit >= U'1' && digit <= U'9') return Extended(59 + static_cast<int>(digit - U'1'));
  return {};
}

}  // namespace console::terminal

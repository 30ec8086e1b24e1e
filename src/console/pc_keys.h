// The keys as a PC keyboard reports them, the only vocabulary the console
// hands on: an ordinary key is one byte, its character code; an extended key
// is two, key::Extended and then its scan code (the scan:: names).
#pragma once

#include <cstdint>

namespace console {

namespace key {
constexpr uint8_t Extended = 0;  // the first byte of an extended key
constexpr uint8_t CtrlA = 1;
constexpr uint8_t CtrlC = 3;
constexpr uint8_t CtrlD = 4;
constexpr uint8_t CtrlF = 6;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Tab = 9;
constexpr uint8_t Enter = 13;
constexpr uint8_t CtrlS = 19;
constexpr uint8_t CtrlZ = 26;
constexpr uint8_t Esc = 27;
}  // namespace key

namespace scan {
constexpr uint8_t CtrlAt = 3;  // Ctrl-@ (Ctrl-Space), whose character code would be 0
constexpr uint8_t ShiftTab = 15;

constexpr uint8_t F1 = 59;
constexpr uint8_t F2 = 60;
constexpr uint8_t F3 = 61;
constexpr uint8_t F4 = 62;
constexpr uint8_t F5 = 63;
constexpr uint8_t F6 = 64;
constexpr uint8_t F7 = 65;
constexpr uint8_t F8 = 66;
constexpr uint8_t F9 = 67;
constexpr uint8_t F10 = 68;
constexpr uint8_t F11 = 133;
constexpr uint8_t F12 = 134;
constexpr uint8_t ShiftF1 = 84;  // to ShiftF10 = 93
constexpr uint8_t CtrlF1 = 94;   // to CtrlF10 = 103
constexpr uint8_t AltF1 = 104;   // to AltF10 = 113
constexpr uint8_t ShiftF11 = 135;
constexpr uint8_t CtrlF11 = 137;
constexpr uint8_t AltF11 = 139;  // F12 of each row is one above its F11

constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PageUp = 73;
constexpr uint8_t Left = 75;
constexpr uint8_t Centre = 76;  // keypad 5 without Num Lock
constexpr uint8_t Right = 77;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PageDown = 81;
constexpr uint8_t Insert = 82;
constexpr uint8_t Delete = 83;
constexpr uint8_t CtrlLeft = 115;
constexpr uint8_t CtrlRight = 116;
constexpr uint8_t CtrlEnd = 117;
constexpr uint8_t CtrlPageDown = 118;
constexpr uint8_t CtrlHome = 119;
constexpr uint8_t CtrlPageUp = 132;

constexpr uint8_t Alt1 = 120;  // to Alt9 = 128, then Alt0 = 129
constexpr uint8_t AltMinus = 130;
constexpr uint8_t AltEquals = 131;

// Alt with a digit (0 to 9), as a PC keyboard reports it.
constexpr uint8_t AltDigit(int digit) {
  return static_cast<uint8_t>(digit == 0 ? Alt1 + 9 : Alt1 + digit - 1);
}

// A key the terminal sent that a PC keyboard has no code for (Alt+Up,
// Ctrl+Shift+F1, a sequence no table knows). No PC key has this scan code,
// so nothing acts on it.
constexpr uint8_t Unknown = 255;

// F1 to F12 (n = 1 to 12), plain or with one modifier.
enum class Modifier { None, Shift, Ctrl, Alt };
constexpr uint8_t FunctionKey(int n, Modifier m = Modifier::None) {
  constexpr uint8_t first[] = {F1, ShiftF1, CtrlF1, AltF1};
  constexpr uint8_t eleventh[] = {F11, ShiftF11, CtrlF11, AltF11};
  int row = static_cast<int>(m);
  if (n <= 10) return static_cast<uint8_t>(first[row] + n - 1);
  return static_cast<uint8_t>(eleventh[row] + n - 11);
}

// Alt with a letter (either case): the scan code of the letter's key, by
// the rows of the PC keyboard (Alt+Q 16 ... Alt+P 25, Alt+A 30 ... Alt+L 38,
// Alt+Z 44 ... Alt+M 50).
constexpr uint8_t AltLetter(char letter) {
  constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr uint8_t rowStart[] = {16, 30, 44};
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != 0; ++i)
      if (rows[r][i] == upper) return static_cast<uint8_t>(rowStart[r] + i);
  return Unknown;
}
}  // namespace scan

// One key as the editor sees it: an ordinary key's character code, or an
// extended key's scan code, and which of the two it is.
class Key {
 public:
  constexpr Key() = default;
  static constexpr Key Character(uint8_t code) { return Key(code, false); }
  static constexpr Key ScanCode(uint8_t code) { return Key(code, true); }

  constexpr bool IsScanCode() const { return scanCode_; }
  // The character code, or the scan code of an extended key.
  constexpr uint8_t Code() const { return code_; }

 private:
  constexpr Key(uint8_t code, bool scanCode) : code_(code), scanCode_(scanCode) {}
  uint8_t code_ = 0;
  bool scanCode_ = false;
};

}  // namespace console

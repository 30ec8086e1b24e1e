// The Windows console's key events as PC keys: each event as the console
// reports it (virtual key, character, control-key state) beside the key
// bytes the console hands on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console_keys_windows.h"
#include "console/pc_keys.h"

using namespace console;

namespace {

constexpr DWORD Shift = SHIFT_PRESSED;
constexpr DWORD Ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD RightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD Alt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt and left Ctrl together. Right Alt without Ctrl is plain Alt:
// right Alt+Z expects scan code 44, while AltGr+Q on a German layout expects the typed '@'.
constexpr DWORD AltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
// The system sets this for the arrow and editing keys outside the keypad, and for the keypad's
// Enter.
constexpr DWORD Enhanced = ENHANCED_KEY;
// A toggle that is on, not a key held down: F5 with it still expects its unmodified code, 63.
constexpr DWORD NumLock = NUMLOCK_ON;

// No bytes at all, which is different from Scan(scan::Unknown): that is still a key of two bytes.
constexpr KeyBytes None{};
constexpr KeyBytes Char(uint8_t c) {
  return {{c, 0}, 1};
}
// The PC form of a key without a character: a zero byte, then the scan code. Scan(59), for F1, is
// the bytes 0 and 59.
constexpr KeyBytes Scan(uint8_t s) {
  return {{0, s}, 2};
}

// Fields not set here stay zero. A character of 0 means that the key made none, as with F1 or an
// arrow.
KEY_EVENT_RECORD Event(WORD virtualKey, wchar_t character, DWORD state, bool down, WORD scanCode) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = down;
  e.wRepeatCount = 1;
  e.wVirtualKeyCode = virtualKey;
  e.wVirtualScanCode = scanCode;
  e.uChar.UnicodeChar = character;
  e.dwControlKeyState = state;
  return e;
}

// Gives the bytes as numbers, so that a control character can be read in a failure: Char(27)
// becomes "char 27".
std::string Shown(KeyBytes k) {
  char text[32];
  if (k.Count == 0) return "nothing";
  if (k.Count == 1) std::snprintf(text, sizeof text, "char %d", k.Bytes[0]);
  if (k.Count == 2) std::snprintf(text, sizeof text, "%d then scan %d", k.Bytes[0], k.Bytes[1]);
  return text;
}

// The rows fill the members by position, so a row that gives a scan code must also give down
// before it. Rows that stop after expected are presses with scan code 0.
struct Case {
  const char* what;
  WORD virtualKey;
  wchar_t character;
  DWORD state;
  KeyBytes expected;
  bool down = true;
  WORD scanCode = 0;
};

// An EXPECT, not an ASSERT: after a row fails, the rows behind it still run, and what tells them
// apart.
void Check(const Case& c) {
  KeyBytes got = KeyForEvent(Event(c.virtualKey, c.character, c.state, c.down, c.scanCode));
  EXPECT_EQ(got, c.expected) << c.what << ": got " << Shown(got) << ", expected "
                             << Shown(c.expected);
}

// Each modifier has its own run of ten codes for F1 to F10: 59 plain, 84 with Shift, 94 with Ctrl
// and 104 with Alt, so Alt+F3 is 104 + 2 = 106. F11 and F12 lie outside these runs. Two modifiers
// together, or F13, have no PC code and give scan::Unknown.
TEST(ConsoleKeys, FunctionKeysWithOneModifierHaveTheirPcCodes) {
  const Case cases[] = {
      {"F1 as Wine reports it", VK_F1, 0, 0, Scan(59), true, 59},
      {"F1 without a scan code", VK_F1, 0, 0, Scan(scan::F1)},
      {"F5", VK_F5, 0, NumLock, Scan(63)},
      {"F10", VK_F10, 0, 0, Scan(68)},
      {"F11", VK_F11, 0, 0, Scan(133)},
      {"F12", VK_F12, 0, 0, Scan(134)},
      {"Shift+F1", VK_F1, 0, Shift, Scan(84)},
      {"Shift+F10", VK_F10, 0, Shift, Scan(93)},
      {"Ctrl+F2", VK_F2, 0, Ctrl, Scan(95)},
      {"right Ctrl+F2", VK_F2, 0, RightCtrl, Scan(95)},
      {"Alt+F10", VK_F10, 0, Alt, Scan(113)},
      {"right Alt+F3", VK_F3, 0, RIGHT_ALT_PRESSED, Scan(106)},
      {"Alt+F11", VK_F11, 0, Alt, Scan(139)},
      {"Ctrl+F12", VK_F12, 0, Ctrl, Scan(138)},
      {"Shift+Ctrl+F1", VK_F1, 0, Shift | Ctrl, Scan(scan::Unknown)},
      {"Ctrl+Alt+F4", VK_F4, 0, Ctrl | Alt, Scan(scan::Unknown)},
      {"F13", VK_F13, 0, 0, Scan(scan::Unknown)},
  };
  for (const Case& c : cases) Check(c);
}

// Shift+Tab brings the character 9 but must give scan code 15, so the modifier has to count before
// the character does. The keypad's Alt rows differ from Alt+Up by the missing Enhanced: without it
// the key is a digit of a character number and gives nothing yet.
TEST(ConsoleKeys, EditingKeysAndTheirCtrlForms) {
  const Case cases[] = {
      {"Up", VK_UP, 0, Enhanced, Scan(72)},
      {"Down on the keypad", VK_DOWN, 0, 0, Scan(80)},
      {"Left", VK_LEFT, 0, Enhanced, Scan(75)},
      {"Right", VK_RIGHT, 0, Enhanced, Scan(77)},
      {"Home", VK_HOME, 0, Enhanced, Scan(71)},
      {"End", VK_END, 0, Enhanced, Scan(79)},
      {"Page Up", VK_PRIOR, 0, Enhanced, Scan(73)},
      {"Page Down", VK_NEXT, 0, Enhanced, Scan(81)},
      {"Insert", VK_INSERT, 0, Enhanced, Scan(82)},
      {"Delete", VK_DELETE, 0, Enhanced, Scan(83)},
      {"keypad 5 without Num Lock", VK_CLEAR, 0, 0, Scan(76)},
      {"Ctrl+Left", VK_LEFT, 0, Ctrl | Enhanced, Scan(115)},
      {"Ctrl+Right", VK_RIGHT, 0, Ctrl | Enhanced, Scan(116)},
      {"Ctrl+End", VK_END, 0, Ctrl | Enhanced, Scan(117)},
      {"Ctrl+Page Down", VK_NEXT, 0, Ctrl | Enhanced, Scan(118)},
      {"Ctrl+Home", VK_HOME, 0, Ctrl | Enhanced, Scan(119)},
      {"Ctrl+Page Up", VK_PRIOR, 0, Ctrl | Enhanced, Scan(132)},
      {"Ctrl+Up", VK_UP, 0, Ctrl | Enhanced, Scan(scan::Unknown)},
      {"Shift+Up", VK_UP, 0, Shift | Enhanced, Scan(scan::Unknown)},
      {"Alt+Up", VK_UP, 0, Alt | Enhanced, Scan(scan::Unknown)},
      {"Shift+Tab", VK_TAB, L'\t', Shift, Scan(15)},
      // Alt and a keypad key types a character by its number, which comes
      // with Alt's release.
      {"Alt+keypad 7 without Num Lock", VK_HOME, 0, Alt, None},
      {"Alt+keypad 7 with Num Lock", VK_NUMPAD7, 0, Alt | NumLock, None},
  };
  for (const Case& c : cases) Check(c);
}

// A character of 0 does not settle the key by itself: Ctrl+Space and Ctrl+@ give scan::CtrlAt,
// Ctrl+1 gives nothing. Esc is known by its virtual key, with or without its character, and stays
// Char(27) even with Alt.
TEST(ConsoleKeys, ControlCharactersAndEscAreKeysOfTheirOwn) {
  const Case cases[] = {
      {"Esc", VK_ESCAPE, 27, 0, Char(27), true, 1},
      {"Esc as Wine reports it, without its character", VK_ESCAPE, 0, 0, Char(27), true, 1},
      {"two Escs from a terminal, which Wine makes Alt+Esc", VK_ESCAPE, 27, Alt, Char(27)},
      {"Enter", VK_RETURN, 13, 0, Char(13)},
      {"keypad Enter", VK_RETURN, 13, Enhanced, Char(13)},
      {"Tab", VK_TAB, 9, 0, Char(9)},
      {"Backspace", VK_BACK, 8, 0, Char(8)},
      {"Ctrl+Backspace", VK_BACK, 127, Ctrl, Char(key::Backspace)},
      {"Ctrl+A", 'A', 1, Ctrl, Char(1)},
      {"Ctrl+C", 'C', 3, Ctrl, Char(3)},
      {"Ctrl+S", 'S', 19, RightCtrl, Char(19)},
      {"Ctrl+Z", 'Z', 26, Ctrl, Char(26)},
      {"Ctrl+Break", VK_CANCEL, 3, Ctrl | Enhanced, Char(key::CtrlC)},
      {"Ctrl+Space", VK_SPACE, 0, Ctrl, Scan(scan::CtrlAt)},
      {"Ctrl+@", '2', 0, Ctrl | Shift, Scan(scan::CtrlAt)},
      {"Ctrl+1, no character", '1', 0, Ctrl, None},
  };
  for (const Case& c : cases) Check(c);
}

// With Alt the virtual key decides, not the character: Alt+Shift+1 brings '!' and is still 120.
// The digits run from 120 for 1 to 128 for 9, with 0 last at 129.
TEST(ConsoleKeys, AltWithLettersAndDigitsByTheKey) {
  const Case cases[] = {
      {"Alt+1", '1', L'1', Alt, Scan(120)},
      {"Alt+5", '5', 0, Alt, Scan(124)},
      {"Alt+9", '9', L'9', Alt, Scan(128)},
      {"Alt+0", '0', L'0', Alt, Scan(129)},
      {"Alt+Q", 'Q', L'q', Alt, Scan(16)},
      {"Alt+P", 'P', L'p', Alt, Scan(25)},
      {"Alt+A", 'A', L'a', Alt, Scan(30)},
      {"Alt+Shift+A", 'A', L'A', Alt | Shift, Scan(30)},
      {"Alt+Shift+1", '1', L'!', Alt | Shift, Scan(120)},
      {"Alt+M on an AZERTY layout", 'M', L',', Alt, Scan(50)},
      {"right Alt+Z", 'Z', L'z', RIGHT_ALT_PRESSED, Scan(44)},
      {"Alt+-", VK_OEM_MINUS, L'-', Alt, Scan(130)},
      {"Alt+=", VK_OEM_PLUS, L'=', Alt, Scan(131)},
      {"Alt+,", VK_OEM_COMMA, L',', Alt, Scan(scan::Unknown)},
      {"Alt+Enter", VK_RETURN, 13, Alt, Scan(scan::Unknown)},
      // AltGr is Ctrl and right Alt: the character it makes is typed.
      {"AltGr+Q on a German layout", 'Q', L'@', AltGr, Char('@')},
      {"AltGr+E on a German layout", 'E', 0x20AC, AltGr, None},
  };
  for (const Case& c : cases) Check(c);
}

// A character must have a byte in code page 437, as U+00E9 has 0x82. The pictures of bytes 1 and
// 127 are refused, because those bytes would arrive as Ctrl+A and DEL.
TEST(ConsoleKeys, CharactersAreCodePageBytesOfTheirUpperHalf) {
  const Case cases[] = {
      {"a", 'A', L'a', 0, Char('a')},
      {"A", 'A', L'A', Shift, Char('A')},
      {"A with Caps Lock", 'A', L'A', CAPSLOCK_ON, Char('A')},
      {"space", VK_SPACE, L' ', 0, Char(' ')},
      {"keypad 7 with Num Lock", VK_NUMPAD7, L'7', NumLock, Char('7')},
      {"e acute", 'E', 0x00E9, 0, Char(0x82)},
      {"degree sign", VK_OEM_2, 0x00B0, Shift, Char(0xF8)},
      {"pound sign", '3', 0x00A3, Shift, Char(0x9C)},
      {"sharp s", VK_OEM_4, 0x00DF, 0, Char(0xE1)},
      {"superscript one, no glyph of the code page", '1', 0x00B9, AltGr, None},
      {"euro sign, no glyph of the code page", 'E', 0x20AC, AltGr, None},
      {"the picture of byte 1 is no key", 0, 0x263A, 0, None},
      {"the picture of DEL is no key", 0, 0x2302, 0, None},
      {"half a surrogate pair", 0, 0xD83D, 0, None},
  };
  for (const Case& c : cases) Check(c);
}

// A release repeats the key of its press, so counting it would type each key twice. Alt's release
// is the exception when it carries a character: U+00E9 gives 0x82 there, since the keypad digits
// before it gave nothing. With character 0 it gives nothing either.
TEST(ConsoleKeys, ReleasesAndModifiersAloneAreNothing) {
  const Case cases[] = {
      {"the release of a", 'A', L'a', 0, None, false},
      {"the release of F1", VK_F1, 0, 0, None, false, 59},
      {"the release of Esc", VK_ESCAPE, 27, 0, None, false},
      {"Shift", VK_SHIFT, 0, Shift, None},
      {"Ctrl", VK_CONTROL, 0, Ctrl, None},
      {"Alt", VK_MENU, 0, Alt, None},
      {"Caps Lock", VK_CAPITAL, 0, CAPSLOCK_ON, None},
      {"Num Lock", VK_NUMLOCK, 0, NumLock | Enhanced, None},
      {"the Windows key", VK_LWIN, 0, Enhanced, None},
      {"the menu key", VK_APPS, 0, Enhanced, None},
      {"the release of Alt", VK_MENU, 0, 0, None, false},
      // Alt+0233 on the keypad: the character comes with Alt's release.
      {"the release of Alt after Alt+0233", VK_MENU, 0x00E9, 0, Char(0x82), false},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace

// What ncurses reports for each key against the bytes the editor sees.
#include "console/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

using namespace console::terminal;

namespace {

// Only the first Count bytes are taken, so a key that sends nothing compares equal to an empty
// list.
std::vector<int> Bytes(KeyBytes k) {
  return std::vector<int>(k.Bytes, k.Bytes + k.Count);
}

TEST(TerminalKeys, KeyCodes) {
  // Extended keys send 0 and then a scan code. ncurses numbers the function keys in blocks of
  // twelve here: plain from 1, Shift from 13, Ctrl from 25, Ctrl+Shift from 37 and Alt from 49.
  // Codes run on from F1 to F10, 59 to 68, but F11 and F12 have codes of their own, 133 and 134,
  // so one offset per block is not enough.
  const struct {
    const char* what;
    int keyCode;
    std::vector<int> bytes;
  } cases[] = {
      {"F1", KEY_F(1), {0, 59}},
      {"F10", KEY_F(10), {0, 68}},
      {"F11", KEY_F(11), {0, 133}},
      {"F12", KEY_F(12), {0, 134}},
      {"Shift+F1", KEY_F(13), {0, 84}},
      {"Shift+F10", KEY_F(22), {0, 93}},
      {"Shift+F11", KEY_F(23), {0, 135}},
      {"Ctrl+F1", KEY_F(25), {0, 94}},
      {"Ctrl+F10", KEY_F(34), {0, 103}},
      {"Ctrl+F12", KEY_F(36), {0, 138}},
      {"Alt+F1", KEY_F(49), {0, 104}},
      {"Alt+F10", KEY_F(58), {0, 113}},
      {"Alt+F12", KEY_F(60), {0, 140}},
      {"Ctrl+Shift+F1", KEY_F(37), {}},
      {"Up", KEY_UP, {0, 72}},
      {"Down", KEY_DOWN, {0, 80}},
      {"Left", KEY_LEFT, {0, 75}},
      {"Right", KEY_RIGHT, {0, 77}},
      {"Home", KEY_HOME, {0, 71}},
      {"End", KEY_END, {0, 79}},
      {"Page Up", KEY_PPAGE, {0, 73}},
      {"Page Down", KEY_NPAGE, {0, 81}},
      {"Insert", KEY_IC, {0, 82}},
      {"Delete", KEY_DC, {0, 83}},
      {"Backspace", KEY_BACKSPACE, {8}},
      {"keypad Enter", KEY_ENTER, {13}},
      {"unknown", KEY_MOUSE, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(DecodeKeyCode(c.keyCode)), c.bytes) << c.what;
}

TEST(TerminalKeys, Characters) {
  // 127 and 8 both arrive as Backspace. A letter beyond ASCII becomes its single code page 437
  // byte, é being 0x82, and a character without one, such as the euro sign, sends nothing.
  const struct {
    char32_t character;
    std::vector<int> bytes;
  } cases[] = {{U'a', {'a'}}, {U'\r', {13}},  {U'\t', {9}},    {27, {27}}, {127, {8}},
               {8, {8}},      {U'é', {0x82}}, {U'\u20AC', {}}, {19, {19}}, {26, {26}}};
  for (const auto& c : cases)
    EXPECT_EQ(Bytes(DecodeCharacter(c.character)), c.bytes) << int(c.character);
}

TEST(TerminalKeys, AltDigitsAreTheFunctionKeys) {
  // 1 to 9 give 59 to 67, and 0 stands for F10 and follows them with 68, although its character
  // code comes before that of 1.
  EXPECT_EQ(Bytes(DecodeAltDigit(U'1')), (std::vector<int>{0, 59}));
  EXPECT_EQ(Bytes(DecodeAltDigit(U'9')), (std::vector<int>{0, 67}));
  EXPECT_EQ(Bytes(DecodeAltDigit(U'0')), (std::vector<int>{0, 68}));
  EXPECT_EQ(Bytes(DecodeAltDigit(U'x')), std::vector<int>{});
}

}  // namespace

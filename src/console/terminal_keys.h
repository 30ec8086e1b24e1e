// What the terminal sends, as ncurses reports it, against the key bytes the
// console delivers: an ordinary key is its code, an extended key is 0 and
// then its PC scan code.
#pragma once

#include <cstdint>

namespace console::terminal {

struct KeyBytes {
  uint8_t Bytes[2] = {0, 0};
  int Count = 0;  // 0: the key means nothing to the console
};

// A key that ncurses decoded from a sequence (KEY_F(1), KEY_UP, ...).
KeyBytes DecodeKeyCode(int keyCode);

// A character typed as such, in Unicode: its code-page byte, if any.
// Delete (127) counts as Backspace.
KeyBytes DecodeCharacter(char32_t character);

// Esc quickly followed by a digit, as an Alt+digit chord arrives: Alt+1 to
// Alt+9 give F1 to F9 and Alt+0 gives F10.
KeyBytes DecodeAltDigit(char32_t digit);

}  // namespace console::terminal

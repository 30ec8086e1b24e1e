// A small program on the real console for the terminal tests: it draws every
// code-page byte and every colour pair, then shows each key byte it reads as
// a number on row 20 onwards. Ctrl-C ends it, as in the editor; "!" makes
// it abort and "?" throws an exception nobody catches, to show that the
// terminal is given back on those ways out too. Ctrl-G rings the bell.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/console.h"
#include "console/screen.h"

using namespace console;

int main() {
  OpenConsole();
  SetBackground(0);
  ClearScreen();
  // Rows 1 to 8: the bytes 0 to 255, 32 to a row. WriteText would act on
  // 7, 8, 10 and 13, so every byte is placed with its own cursor move and
  // those four are left out.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13) continue;
    MoveCursor(1 + byte % 32, 1 + byte / 32);
    char c = static_cast<char>(byte);
    WriteText(std::string_view(&c, 1));
  }
  // Rows 10 to 17: background 0 to 7; columns 1 to 16: foreground 0 to 15.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      MoveCursor(1 + fg, 10 + bg);
      SetForeground(fg);
      SetBackground(bg);
      WriteText("X");
    }
  }
  SetForeground(7);
  SetBackground(0);
  MoveCursor(1, 20);
  WriteText("keys:");
  bool scanCodeNext = false;  // the byte after a 0 is a scan code, not a key
  for (;;) {
    uint8_t key = GetKey();
    if (!scanCodeNext && key == '!') std::abort();
    if (!scanCodeNext && key == '?') throw std::runtime_error("uncaught");
    if (!scanCodeNext && key == 7) WriteText("\a");
    scanCodeNext = !scanCodeNext && key == 0;
    char number[8];
    std::snprintf(number, sizeof number, " %d", key);
    WriteText(number);
  }
}

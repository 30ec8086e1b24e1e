// A small program on the real console for the terminal tests: it draws every
// code-page byte and every colour pair, then shows each key byte it reads as
// a number on row 20 onwards. Ctrl-C ends it as it ends the editor: "^C" on
// the terminal and status 255. "!" makes it abort and "?" throws an
// exception nobody catches (the runtime then aborts without unwinding), to
// show that the crash path gives the terminal back on those ways out too.
// Ctrl-G rings the bell.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "console/system_terminal.h"
#include "signals/break_request.h"

using namespace console;

namespace {

void DrawCharts(Console& console) {
  console.SetBackground(0);
  console.ClearScreen();
  // Rows 1 to 8: the bytes 0 to 255, 32 to a row. WriteText would act on
  // 7, 8, 10 and 13, so every byte is placed with its own cursor move and
  // those four are left out.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13) continue;
    console.MoveCursor(1 + byte % 32, 1 + byte / 32);
    char c = static_cast<char>(byte);
    console.WriteText(std::string_view(&c, 1));
  }
  // Rows 10 to 17: background 0 to 7; columns 1 to 16: foreground 0 to 15.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      console.MoveCursor(1 + fg, 10 + bg);
      console.SetForeground(fg);
      console.SetBackground(bg);
      console.WriteText("X");
    }
  }
}

[[noreturn]] void ShowKeys(Console& console) {
  console.SetForeground(7);
  console.SetBackground(0);
  console.MoveCursor(1, 20);
  console.WriteText("keys:");
  bool scanCodeNext = false;  // the byte after a 0 is a scan code, not a key
  for (;;) {
    uint8_t key = console.GetKey();
    if (!scanCodeNext && key == '!') std::abort();
    if (!scanCodeNext && key == '?') throw std::runtime_error("uncaught");
    if (!scanCodeNext && key == 7) console.WriteText("\a");
    scanCodeNext = !scanCodeNext && key == 0;
    char number[8];
    std::snprintf(number, sizeof number, " %d", key);
    console.WriteText(number);
  }
}

}  // namespace

// The editor's statuses for the same two ends.
constexpr int NotATerminalExitStatus = 1;
constexpr int BreakExitStatus = 255;

int main() {
  // As the editor's main: the break handlers, and their flag handed on.
  InstallBreakHandlers();
  std::unique_ptr<Terminal> terminal = MakeSystemTerminal(BreakRequested);
  Console console(*terminal, BreakRequested);
  if (const char* problem = console.OpenConsole()) {
    std::fprintf(stderr, "usredit: %s\n", problem);
    return NotATerminalExitStatus;
  }
  try {
    DrawCharts(console);
    ShowKeys(console);
  } catch (const BreakRequest&) {
    console.CloseAfterBreak();
    // The screen that showed it is gone with the terminal's alternate screen.
    std::fputs("^C\r\n", stdout);
    std::fflush(stdout);
    return BreakExitStatus;
  }
}

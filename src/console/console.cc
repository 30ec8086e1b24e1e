// The console operations on the screen model, the key queue and Ctrl-Break.
#include "console/console.h"

#include <cstdio>
#include <cstdlib>

#include "console/break_request.h"
#include "console/key_queue.h"
#include "console/line_input.h"
#include "console/terminal.h"

namespace console {

namespace {

Screen TheScreen;
KeyQueue Keys;
bool IsOpen = false;

// Ctrl-Break: waiting keys are dropped and the program ends, writing nothing.
// The flag stays set, so that a terminal that takes no output cannot hold
// the way out.
[[noreturn]] void BreakStop() {
  Keys.Clear();
  ::console::WriteText(TheScreen, "^C\r\n");
  CloseConsole();
  // The screen that showed it is gone with the terminal's alternate screen.
  std::fputs("^C\r\n", stdout);
  std::fflush(stdout);
  std::exit(BreakExitStatus);
}

void CheckBreak() {
  if (BreakRequested) BreakStop();
}

}  // namespace

void OpenConsole() {
  if (const char* problem = terminal::Open()) {
    std::fprintf(stderr, "usredit: %s\n", problem);
    std::exit(NotATerminalExitStatus);
  }
  IsOpen = true;
  InstallBreakHandlers();
  // A terminal cannot be asked for a cell's colour, so the start colour is fixed.
  TheScreen = Screen{};
  Keys.Clear();
  ResetLineInput();
}

void CloseConsole() {
  if (!IsOpen) return;
  IsOpen = false;
  terminal::Present(TheScreen);
  terminal::Close();
}

void ClearScreen() {
  ::console::ClearScreen(TheScreen);
}
void MoveCursor(int column, int row) {
  ::console::MoveCursor(TheScreen, column, row);
}
void SetForeground(int colour) {
  ::console::SetForeground(TheScreen, colour);
}
void SetBackground(int colour) {
  ::console::SetBackground(TheScreen, colour);
}

bool KeyWaiting() {
  if (Keys.Empty()) terminal::ReadInput(TheScreen, false);
  return !Keys.Empty();
}

void WaitForKey() {
  while (Keys.Empty()) {
    CheckBreak();
    terminal::ReadInput(TheScreen, true);
  }
  CheckBreak();
}

uint8_t GetKey() {
  WaitForKey();
  return Keys.Pop();
}

void WriteText(std::string_view text) {
  CheckBreak();
  ::console::WriteText(TheScreen, text);
}

void WriteGlyphs(std::string_view bytes) {
  CheckBreak();
  ::console::WriteGlyphs(TheScreen, bytes);
}

void ShowScreen() {
  CheckBreak();
  if (IsOpen) terminal::Present(TheScreen);
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

const Screen& CurrentScreen() {
  return TheScreen;
}

void PushKey(uint8_t byte) {
  Keys.Push(byte);
}
int KeyRoom() {
  return Keys.Room();
}

void RequestBreak() {
  BreakRequested = 1;
  Keys.Clear();
}

}  // namespace console

// The console operations on the screen model, the key queue and Ctrl-Break.
#include "console/console.h"

#include <cstdio>
#include <cstdlib>

#include "console/break_request.h"
#include "console/console_internal.h"
#include "console/key_queue.h"
#include "console/line_input.h"
#include "console/terminal.h"

namespace console {

namespace {

Screen TheScreen;
KeyQueue Keys;
bool IsOpen = false;

void CheckBreak() {
  if (BreakRequested) BreakStop();
}

}  // namespace

// The flag stays set, so that a terminal that takes no output cannot hold
// the way out.
void BreakStop() {
  BreakRequested = 1;
  Keys.Clear();
  TheScreen.WriteText("^C\r\n");
  CloseConsole();
  // The screen that showed it is gone with the terminal's alternate screen.
  std::fputs("^C\r\n", stdout);
  std::fflush(stdout);
  std::exit(BreakExitStatus);
}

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
  TheScreen.Clear();
}
void MoveCursor(int column, int row) {
  TheScreen.MoveCursor(column, row);
}
void SetForeground(int colour) {
  TheScreen.SetForeground(colour);
}
void SetBackground(int colour) {
  TheScreen.SetBackground(colour);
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
  TheScreen.WriteText(text);
}

void WriteGlyphs(std::string_view bytes) {
  CheckBreak();
  TheScreen.WriteGlyphs(bytes);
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

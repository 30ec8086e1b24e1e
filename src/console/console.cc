// The console's operations on its screen model and key queue, how it drives
// the terminal beneath it for input and drawing, and Ctrl-Break.
#include "console/console.h"

namespace console {

// The flag stays set: everything after it, the write-back included, sees
// that a break was asked for, and a terminal that takes no output cannot
// hold the way out.
void Console::CheckBreak() {
  if (!stop_) return;
  keys_.Clear();
  throw BreakRequest{};
}

// Ctrl-C or a gone terminal, as the terminal reports it.
void Console::NoteBreak() {
  stop_ = 1;
  keys_.Clear();
}

const char* Console::OpenConsole() {
  if (const char* problem = terminal_.Open()) return problem;
  open_ = true;
  used_ = false;
  // A terminal cannot be asked for a cell's colour, so the start colour is fixed.
  screen_ = Screen{};
  keys_.Clear();
  line_ = LineBuffer{};
  return nullptr;
}

void Console::CloseConsole() {
  if (!open_) return;
  open_ = false;
  if (used_) terminal_.Present(screen_);
  terminal_.Close();
}

void Console::CloseAfterBreak() {
  NoteBreak();
  screen_.WriteText("^C\r\n");
  CloseConsole();
}

void Console::ClearScreen() {
  screen_.Clear();
}
void Console::MoveCursor(int column, int row) {
  screen_.MoveCursor(column, row);
}
void Console::SetForeground(int colour) {
  screen_.SetForeground(colour);
}
void Console::SetBackground(int colour) {
  screen_.SetBackground(colour);
}

// One ReadInput of the terminal; whenever it asks for the screen again, the
// screen is shown and what is there is read at once, without a wait. An Esc
// under the notice that may not leave is nothing.
InputEvent Console::TakeInput(bool wait, EscUnderNotice esc) {
  used_ = true;
  InputEvent event = terminal_.ReadInput(keys_, wait);
  while (event == InputEvent::Redraw) {
    terminal_.Present(screen_);
    event = terminal_.ReadInput(keys_, false);
  }
  if (event == InputEvent::LeaveAsked && esc != EscUnderNotice::Leaves) return InputEvent::None;
  return event;
}

// Takes the keys the terminal has. With wait and none there, shows the
// screen and sleeps until a key, a break or (when esc lets it) a leave
// under the notice comes; keys that were typed ahead are read without
// drawing in between.
bool Console::ReadInput(bool wait, EscUnderNotice esc) {
  InputEvent event = TakeInput(false, esc);
  if (event == InputEvent::None && wait) {
    terminal_.Present(screen_);
    while (event == InputEvent::None && !stop_) event = TakeInput(true, esc);
  }
  if (event == InputEvent::Break) NoteBreak();
  return event == InputEvent::LeaveAsked;
}

bool Console::KeyWaiting() {
  if (keys_.Empty()) ReadInput(false, EscUnderNotice::Dropped);
  return !keys_.Empty();
}

// A break that came with the leave goes first.
void Console::WaitForKey(EscUnderNotice esc) {
  while (keys_.Empty()) {
    CheckBreak();
    if (ReadInput(true, esc)) {
      CheckBreak();
      keys_.Clear();
      throw LeaveRequest{};
    }
  }
  CheckBreak();
}

uint8_t Console::GetKey() {
  WaitForKey(EscUnderNotice::Dropped);
  return keys_.Pop();
}

void Console::WriteText(std::string_view text) {
  CheckBreak();
  screen_.WriteText(text);
}

void Console::WriteGlyphs(std::string_view bytes) {
  CheckBreak();
  screen_.WriteGlyphs(bytes);
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void Console::ShowScreen() {
  CheckBreak();
  if (!open_) return;
  used_ = true;
  terminal_.Present(screen_);
}

}  // namespace console

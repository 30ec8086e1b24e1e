// The scripted terminal, and the screen read back as text.
#include "support/scripted_terminal.h"

#include <utility>

#include "support/screen_dump.h"

// Each byte becomes an event of its own, so ReadInput hands them over one per call. The cast keeps
// bytes above 127 as 128 to 255 where char is signed.
void ScriptedTerminal::Keys(std::string_view bytes) {
  for (char c : bytes) script_.push_back({Kind::Key, static_cast<uint8_t>(c), nullptr});
}
// Two events, so the program gets the 0 from one ReadInput and the scan code from the next.
void ScriptedTerminal::Extended(uint8_t scanCode) {
  script_.push_back({Kind::Key, 0, nullptr});
  script_.push_back({Kind::Key, scanCode, nullptr});
}
void ScriptedTerminal::Break() {
  script_.push_back({Kind::Break, 0, nullptr});
}
void ScriptedTerminal::Redraw() {
  script_.push_back({Kind::Redraw, 0, nullptr});
}
void ScriptedTerminal::LeaveUnderNotice() {
  script_.push_back({Kind::Leave, 0, nullptr});
}

void ScriptedTerminal::Check(std::function<void()> check) {
  script_.push_back({Kind::Check, 0, std::move(check)});
}
void ScriptedTerminal::Clear() {
  script_.clear();
}

const char* ScriptedTerminal::Open() {
  // The exchange clears the refusal, so one Open fails and the next succeeds. A refused Open is
  // not counted.
  if (refusal_ != nullptr) return std::exchange(refusal_, nullptr);
  open_ = true;
  ++opens_;
  return nullptr;
}

void ScriptedTerminal::Close() {
  // Closing twice counts once, so closes_ cannot exceed opens_.
  if (!open_) return;
  open_ = false;
  ++closes_;
}

void ScriptedTerminal::Present(const console::Screen& screen) {
  if (!open_) return;
  ++presents_;
  // A copy, so a test can still look at the last screen after the program has changed its own or
  // closed the terminal.
  shown_ = screen;
}

console::InputEvent ScriptedTerminal::ReadInput(console::KeyQueue& keys, bool wait) {
  // A check waits until every key before it has been taken; it may script
  // more, so it is taken off the script before it runs.
  while (wait && !script_.empty() && script_.front().What == Kind::Check) {
    // Moved out first, because pop_front destroys the event that holds the function.
    auto check = std::move(script_.front().Run);
    script_.pop_front();
    check();
  }
  if (script_.empty()) {
    // Only a waiting read ends the script; a poll just finds nothing.
    if (wait) throw ScriptEnded{};
    return console::InputEvent::None;
  }
  // Reached only without wait, as the loop above takes the checks otherwise. The check stays in
  // place and holds back the keys behind it until the program waits.
  if (script_.front().What == Kind::Check) return console::InputEvent::None;
  Event e = std::move(script_.front());
  script_.pop_front();
  switch (e.What) {
    case Kind::Break:
      return console::InputEvent::Break;
    case Kind::Redraw:
      return console::InputEvent::Redraw;
    case Kind::Leave:
      return console::InputEvent::LeaveAsked;
    default:
      // The byte travels through the queue; the returned event only says that there is one.
      keys.Push(e.Byte);
      return console::InputEvent::Keys;
  }
}

std::string ScreenRow(const console::Screen& screen, int row) {
  std::string out;
  for (int column = 1; column <= console::ScreenColumns; ++column)
    out += static_cast<char>(screen.At(column, row).Char);
  return out;
}

std::string ScreenDump(const console::Screen& screen) {
  std::string out =
      DumpRows("screen", console::ScreenRows, [&](int row) { return ScreenRow(screen, row); });
  out += "cursor (" + std::to_string(screen.CursorColumn) + "," + std::to_string(screen.CursorRow) +
         ") attribute " + std::to_string(screen.TextAttribute) + "\n";
  return out;
}

uint8_t ScreenAttribute(const console::Screen& screen, int column, int row) {
  return screen.At(column, row).Attribute;
}

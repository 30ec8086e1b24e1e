#include "support/scripted_terminal.h"

#include <deque>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/terminal.h"
#include "support/screen_dump.h"

namespace {

// One scripted event: a key byte, a break, or a check.
struct Event {
  bool isBreak = false;
  uint8_t byte = 0;
  std::function<void()> check = nullptr;
};
std::deque<Event> Script;

}  // namespace

void ScriptKeys(std::string_view bytes) {
  for (char c : bytes) Script.push_back({false, static_cast<uint8_t>(c), nullptr});
}
void ScriptExtended(uint8_t scanCode) {
  Script.push_back({false, 0, nullptr});
  Script.push_back({false, scanCode, nullptr});
}
void ScriptBreak() {
  Script.push_back({true, 0, nullptr});
}
void ScriptCheck(std::function<void()> check) {
  Script.push_back({false, 0, std::move(check)});
}
void ClearScript() {
  Script.clear();
}
bool ScriptDone() {
  return Script.empty();
}

std::string ScreenRow(int row) {
  std::string out;
  for (int column = 1; column <= console::ScreenColumns; ++column)
    out += static_cast<char>(console::CurrentScreen().At(column, row).Char);
  return out;
}

std::string ScreenDump() {
  std::string out = DumpRows("screen", console::ScreenRows, ScreenRow);
  const auto& s = console::CurrentScreen();
  out += "cursor (" + std::to_string(s.CursorColumn) + "," + std::to_string(s.CursorRow) +
         ") attribute " + std::to_string(s.TextAttribute) + "\n";
  return out;
}

uint8_t ScreenAttribute(int column, int row) {
  return console::CurrentScreen().At(column, row).Attribute;
}

namespace console::terminal {

const char* Open() {
  return nullptr;
}
void Close() {}
void Present(const Screen&) {}

// Hands the program one key at a time, as a person types.
void ReadInput(const Screen&, bool wait) {
  // A check waits until every key before it has been taken.
  while (!Script.empty() && Script.front().check && wait) {
    auto check = std::move(Script.front().check);
    Script.pop_front();
    check();
  }
  if (!Script.empty() && Script.front().check) return;
  if (Script.empty()) {
    if (wait) throw ScriptEnded{};
    return;
  }
  Event e = Script.front();
  Script.pop_front();
  if (e.isBreak) {
    RequestBreak();
  } else {
    PushKey(e.byte);
  }
}

}  // namespace console::terminal

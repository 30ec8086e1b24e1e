// A terminal for in-process tests: keys come from a script, and the screen
// is read back from the console's model. A test owns a ScriptedTerminal and
// a console::Console driving it, scripts what is typed, and runs the code
// under test; when the script runs out while that code waits for a key,
// ScriptEnded is thrown so the test can look at the state it reached.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/terminal.h"

struct ScriptEnded {};

class ScriptedTerminal final : public console::Terminal {
 public:
  // The script, in the order it is typed.
  // Key bytes.
  void Keys(std::string_view bytes);
  // An extended key: 0, then its scan code.
  void Extended(uint8_t scanCode);
  // A Ctrl-Break, reported as the terminal reports Ctrl-C.
  void Break();
  // The terminal asking for the screen again, as after a resize.
  void Redraw();
  // Esc typed under the too-small-window notice, as the terminal reports it.
  void LeaveUnderNotice();
  // A check, run when the program next waits for a key, after everything
  // scripted before it has been read.
  void Check(std::function<void()> check);
  void Clear();
  // True when every key and check of the script has been taken.
  bool Done() const { return script_.empty(); }

  // Makes the next Open fail with this sentence.
  void RefuseOpen(const char* sentence) { refusal_ = sentence; }

  // What the console did with the terminal.
  bool IsOpen() const { return open_; }
  int Opens() const { return opens_; }
  int Closes() const { return closes_; }
  // How often the screen was shown while open, and what it showed last.
  int Presents() const { return presents_; }
  const console::Screen& Shown() const { return shown_; }

  // console::Terminal. Hands the program one scripted event at a time, as
  // a person types; without wait, nothing when a check is next.
  const char* Open() override;
  void Close() override;
  void Present(const console::Screen& screen) override;
  console::InputEvent ReadInput(console::KeyQueue& keys, bool wait) override;

 private:
  enum class Kind { Key, Break, Redraw, Leave, Check };
  struct Event {
    Kind What = Kind::Key;
    uint8_t Byte = 0;
    std::function<void()> Run;
  };

  std::deque<Event> script_;
  const char* refusal_ = nullptr;
  bool open_ = false;
  int opens_ = 0;
  int closes_ = 0;
  int presents_ = 0;
  console::Screen shown_;
};

// The PC key names, for readable scripts.
namespace scan = console::scan;

// Row (1-based) of a screen as text, 80 characters.
std::string ScreenRow(const console::Screen& screen, int row);
// The whole screen as DumpRows writes it, and the cursor, for failure output.
std::string ScreenDump(const console::Screen& screen);
// The attribute byte of a cell.
uint8_t ScreenAttribute(const console::Screen& screen, int column, int row);

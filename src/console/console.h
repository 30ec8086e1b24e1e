// The text console the editor talks to: one 80 x 25 colour character screen
// and the keyboard, with a line editor for typed lines. Positions are 1-based
// (column, row); texts are single bytes of code page 437.
//
// The console owns the screen model, the waiting keys and the typed line,
// and drives one Terminal beneath it, calling it and never called by it.
//
// Ctrl-Break (the terminal's interrupt key, or an interrupt, quit, hang-up or
// termination signal) takes effect at the next key read or console write,
// and at once while a key is awaited: that call throws BreakRequest. Ctrl-Break
// can come in the middle of any prompt or typed line, deep below the editor's
// loop, and nothing below the program's entry may end the program; the
// exception carries it straight up to the code that decides the exit. The
// console learns of a break through the stop flag it is handed, which the
// program's signal handlers set, and sets that flag itself for Ctrl-C typed
// at the terminal or a terminal gone, so that the file layer, which is
// handed the same flag, stops as well.
//
// Every function that can throw BreakRequest, here and in the editor above,
// says "Throws BreakRequest" in the comment where it is declared, and names
// LeaveRequest beside it where that can come too; no other function throws
// either.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/key_queue.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "signals/stop_flag.h"

namespace console {

// Thrown by the key reads and the writes once Ctrl-Break has been asked for.
// Caught only where the run's end is decided (RunEditor).
struct BreakRequest {};

// Thrown by a key wait when the operator pressed Esc under the notice that
// the window is too small, and the wait let Esc leave.
struct LeaveRequest {};

// What Esc typed under the too-small-window notice does to a key wait.
enum class EscUnderNotice {
  Dropped,  // nothing, like every other key there
  Leaves,   // the wait throws LeaveRequest
};

class Console {
 public:
  // stop: the program's stop flag, read before every key read and console
  // write, and set on a break that the terminal reports.
  Console(Terminal& terminal, StopFlag& stop) : terminal_(terminal), stop_(stop) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Makes ready to take over the terminal. Returns nullptr, or a sentence
  // saying why it could not (standard input or output not a terminal, an
  // unknown terminal type). The terminal itself is taken when the screen is
  // first shown or a key first read.
  const char* OpenConsole();
  // Shows what is pending and gives the terminal back; safe to call twice.
  // Before the screen was ever shown, the terminal is left untouched.
  void CloseConsole();
  // After a BreakRequest: waiting keys dropped, "^C" and a line end shown,
  // the terminal given back.
  void CloseAfterBreak();

  void ClearScreen();
  void MoveCursor(int column, int row);
  void SetForeground(int colour);
  void SetBackground(int colour);

  // True if a key byte is waiting; never blocks and never throws: a break
  // the terminal reports sets the stop flag and waits for the next read.
  bool KeyWaiting();
  // Shows the screen and sleeps until a key byte is waiting; esc says what
  // an Esc under the too-small-window notice does meanwhile.
  // Throws BreakRequest, or LeaveRequest with EscUnderNotice::Leaves.
  void WaitForKey(EscUnderNotice esc);
  // Waits for and returns the next key byte, dropping an Esc under the
  // notice. An extended key gives 0, then its PC scan code on the next call.
  // Throws BreakRequest.
  uint8_t GetKey();

  // Throws BreakRequest.
  void WriteText(std::string_view text);
  // Data bytes: each is shown as its glyph and none acts as a control code.
  // Throws BreakRequest.
  void WriteGlyphs(std::string_view bytes);
  // WriteText, then carriage return and line feed. Throws BreakRequest.
  void WriteLine(std::string_view text);
  // Brings the terminal up to date with the screen at once, for a notice
  // shown while the program waits for something other than a key.
  // Throws BreakRequest.
  void ShowScreen();

  // The next character of the typed line, its closing 13 included. With the
  // line used up, the line editor first reads a new one.
  // Throws BreakRequest.
  uint8_t ReadLineChar();
  // Up to maxLength characters of the typed line, stopping before its 13.
  // The view is valid until the next line is read. Throws BreakRequest.
  std::string_view ReadLineText(int maxLength);
  // Drops the typed line up to and including its 13 and the 10 behind it,
  // reading lines as needed. Throws BreakRequest.
  void SkipLine();

  // The model that the terminal shows; for tests.
  const Screen& CurrentScreen() const { return screen_; }

 private:
  // The typed line. It outlives each line: typing overwrites it from the
  // start, so the characters behind the cursor are the previous line's rest
  // or those just removed, which Ctrl-D and Ctrl-F bring back.
  static constexpr int MaxLineLength = 126;  // characters, before the closing 13 10
  struct LineBuffer {
    std::array<uint8_t, MaxLineLength + 2> Bytes{};
    int Length = 0;   // of the last line read, its 13 10 included
    int ReadPos = 0;  // next byte to hand out
  };

  // Drops the waiting keys once a break is asked for. Throws BreakRequest.
  void CheckBreak();
  // Sets the stop flag and drops the waiting keys.
  void NoteBreak();
  // True when the operator asked to leave under the notice and esc lets
  // that leave.
  bool ReadInput(bool wait, EscUnderNotice esc);
  InputEvent TakeInput(bool wait, EscUnderNotice esc);
  // The line editor and its echo. Throws BreakRequest (each of them).
  void LineEditor();
  void EnsureLine();
  void Echo(uint8_t byte);
  void RubOut(int& length);
  bool BringBack(int& length);

  Terminal& terminal_;
  StopFlag& stop_;
  Screen screen_;
  KeyQueue keys_;
  LineBuffer line_;
  bool open_ = false;
  bool used_ = false;  // the terminal has been asked to draw or read
};

}  // namespace console

// The text console the editor talks to: one 80 x 25 colour character screen
// and the keyboard, with a line editor for typed lines. Positions are 1-based
// (column, row); texts are single bytes of code page 437.
//
// Ctrl-Break (the terminal's interrupt key, or an interrupt, quit, hang-up or
// termination signal) takes effect at the next key read or console write,
// and at once while a key is awaited: it ends the program with status 255.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace console {

constexpr int BreakExitStatus = 255;
constexpr int NotATerminalExitStatus = 1;

// Takes over the terminal. Ends the program with NotATerminalExitStatus if
// standard input or output is not a terminal, or the terminal is unknown.
void OpenConsole();
// Shows what is pending and gives the terminal back; safe to call twice.
void CloseConsole();

void ClearScreen();
void MoveCursor(int column, int row);
void SetForeground(int colour);
void SetBackground(int colour);

// True if a key byte is waiting; never blocks.
bool KeyWaiting();
// Sleeps until a key byte is waiting.
void WaitForKey();
// Waits for and returns the next key byte. An extended key gives 0, then
// its PC scan code on the next call.
uint8_t GetKey();

void WriteText(std::string_view text);
// Data bytes: each is shown as its glyph and none acts as a control code.
void WriteGlyphs(std::string_view bytes);
// Brings the terminal up to date with the screen at once, for a notice
// shown while the program waits for something other than a key.
void ShowScreen();
// WriteText, then carriage return and line feed.
void WriteLine(std::string_view text);

// The next character of the typed line, its closing 13 included. With the
// line used up, the line editor first reads a new one.
uint8_t ReadLineChar();
// Up to maxLength characters of the typed line, stopping before its 13.
// The view is valid until the next line is read.
std::string_view ReadLineText(int maxLength);
// Drops the typed line up to and including its 13 and the 10 behind it,
// reading lines as needed.
void SkipLine();

// Ends the program as Ctrl-Break does: waiting keys dropped, the terminal
// given back, exit status BreakExitStatus.
[[noreturn]] void BreakStop();

}  // namespace console

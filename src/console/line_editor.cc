// Typed lines: the console's line editor and the reads that take characters
// from the line it read.
//
// The line buffer outlives each line. Typing overwrites it from the start,
// so the characters behind the cursor are the previous line's rest or those
// just removed, and Ctrl-D / Ctrl-F bring them back up to a control code.
#include <cstdint>

#include "console/console.h"
#include "console/pc_keys.h"

namespace console {

void Console::Echo(uint8_t byte) {
  WriteText(std::string_view(reinterpret_cast<char*>(&byte), 1));
}

void Console::RubOut(int& length) {
  --length;
  WriteText("\b \b");
}

// Brings back the buffer's next character, if it is not a control code.
bool Console::BringBack(int& length) {
  if (length >= MaxLineLength || line_.Bytes[length] < 32) return false;
  Echo(line_.Bytes[length++]);
  return true;
}

// Reads one line with echo, ended by Enter.
void Console::LineEditor() {
  int length = 0;
  for (;;) {
    uint8_t k = GetKey();
    switch (k) {
      case key::Extended:
        GetKey();  // its scan code: extended keys do nothing here
        break;
      case key::Backspace:
      case key::CtrlS:
        if (length > 0) RubOut(length);
        break;
      case key::Esc:
      case key::CtrlA:
        while (length > 0) RubOut(length);
        break;
      case key::CtrlD:
        BringBack(length);
        break;
      case key::CtrlF:
        while (BringBack(length)) {
        }
        break;
      case key::Enter:
        line_.Bytes[length] = 13;
        line_.Bytes[length + 1] = 10;
        line_.Length = length + 2;
        line_.ReadPos = 0;
        WriteText("\r\n");
        return;
      default:
        if (k >= 32 && length < MaxLineLength) {
          line_.Bytes[length++] = k;
          Echo(k);
        }
    }
  }
}

void Console::EnsureLine() {
  if (line_.ReadPos >= line_.Length) LineEditor();
}

uint8_t Console::ReadLineChar() {
  EnsureLine();
  return line_.Bytes[line_.ReadPos++];
}

std::string_view Console::ReadLineText(int maxLength) {
  EnsureLine();
  int start = line_.ReadPos;
  while (line_.ReadPos - start < maxLength && line_.ReadPos < line_.Length &&
         line_.Bytes[line_.ReadPos] != 13) {
    ++line_.ReadPos;
  }
  return {reinterpret_cast<const char*>(&line_.Bytes[start]),
          static_cast<size_t>(line_.ReadPos - start)};
}

void Console::SkipLine() {
  for (;;) {
    EnsureLine();
    if (line_.Bytes[line_.ReadPos++] == 13) {
      if (line_.ReadPos < line_.Length && line_.Bytes[line_.ReadPos] == 10) ++line_.ReadPos;
      return;
    }
  }
}

}  // namespace console

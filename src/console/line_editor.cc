// Typed lines: the line editor and the reads that take characters from it.
//
// The line buffer outlives each line. Typing overwrites it from the start,
// so the characters behind the cursor are the previous line's rest or those
// just removed, and Ctrl-D / Ctrl-F bring them back up to a control code.
#include <array>
#include <cstdint>

#include "console/console.h"
#include "console/line_input.h"
#include "console/pc_keys.h"

namespace console {

namespace {

constexpr int MaxLineLength = 126;  // characters, before the closing 13 10

struct LineBuffer {
  std::array<uint8_t, MaxLineLength + 2> Bytes{};
  int Length = 0;   // of the last line read, its 13 10 included
  int ReadPos = 0;  // next byte to hand out
};

LineBuffer Line;

void Echo(uint8_t byte) {
  WriteText(std::string_view(reinterpret_cast<char*>(&byte), 1));
}

void RubOut(int& length) {
  --length;
  WriteText("\b \b");
}

// Brings back the buffer's next character, if it is not a control code.
bool BringBack(int& length) {
  if (length >= MaxLineLength || Line.Bytes[length] < 32) return false;
  Echo(Line.Bytes[length++]);
  return true;
}

// Reads one line with echo, ended by Enter.
void LineEditor() {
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
        Line.Bytes[length] = 13;
        Line.Bytes[length + 1] = 10;
        Line.Length = length + 2;
        Line.ReadPos = 0;
        WriteText("\r\n");
        return;
      default:
        if (k >= 32 && length < MaxLineLength) {
          Line.Bytes[length++] = k;
          Echo(k);
        }
    }
  }
}

void EnsureLine() {
  if (Line.ReadPos >= Line.Length) LineEditor();
}

}  // namespace

void ResetLineInput() {
  Line = LineBuffer{};
}

uint8_t ReadLineChar() {
  EnsureLine();
  return Line.Bytes[Line.ReadPos++];
}

std::string_view ReadLineText(int maxLength) {
  EnsureLine();
  int start = Line.ReadPos;
  while (Line.ReadPos - start < maxLength && Line.ReadPos < Line.Length &&
         Line.Bytes[Line.ReadPos] != 13) {
    ++Line.ReadPos;
  }
  return {reinterpret_cast<const char*>(&Line.Bytes[start]),
          static_cast<size_t>(Line.ReadPos - start)};
}

void SkipLine() {
  for (;;) {
    EnsureLine();
    if (Line.Bytes[Line.ReadPos++] == 13) {
      if (Line.ReadPos < Line.Length && Line.Bytes[Line.ReadPos] == 10) ++Line.ReadPos;
      return;
    }
  }
}

}  // namespace console

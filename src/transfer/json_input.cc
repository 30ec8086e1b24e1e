// Blanks are JSON's four (space, tab, line feed, carriage return); inside a
// string every byte is given, so only the blanks between values are cut.
#include "transfer/json_input.h"

#include <charconv>

namespace transfer {

namespace {

bool IsBlank(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// The number after `label` in the sentence, and where it stands; false if
// there is none.
bool NumberAfter(const std::string& sentence, const std::string& label, size_t& at, size_t& length,
                 size_t& value) {
  size_t found = sentence.find(label);
  if (found == std::string::npos) return false;
  at = found + label.size();
  const char* end = sentence.data() + sentence.size();
  auto [ptr, error] = std::from_chars(sentence.data() + at, end, value);
  if (error != std::errc()) return false;
  length = static_cast<size_t>(ptr - (sentence.data() + at));
  return true;
}

}  // namespace

void JsonInput::Place::Pass(int byte) {
  if (byte == '\n') {
    ++Lines;
    Column = 0;
  } else {
    ++Column;
  }
}

int JsonInput::Current() {
  int byte = text_.Peek();
  if (blanks_ < KeptBlanks || !IsBlank(byte)) return byte;
  for (; IsBlank(byte); byte = text_.Peek()) {
    inText_.Pass(byte);
    text_.Skip();
  }
  cuts_[0] = cuts_[1];
  cuts_[1] = {given_, parser_, inText_};
  if (cutCount_ < 2) ++cutCount_;
  blanks_ = 0;
  return byte;
}

void JsonInput::Advance() {
  int byte = Current();
  if (byte < 0) return;
  text_.Skip();
  ++given_;
  parser_.Pass(byte);
  inText_.Pass(byte);
  if (inString_) {
    if (escaped_) {
      escaped_ = false;
    } else if (byte == '\\') {
      escaped_ = true;
    } else if (byte == '"') {
      inString_ = false;
    }
  } else if (byte == '"') {
    inString_ = true;
  }
  blanks_ = !inString_ && IsBlank(byte) ? blanks_ + 1 : 0;
}

std::string JsonInput::AsInText(std::string sentence, size_t position) const {
  const Cut* cut = nullptr;
  for (size_t i = 2 - cutCount_; i < 2; ++i)
    if (cuts_[i].Given < position) cut = &cuts_[i];
  if (cut == nullptr) return sentence;
  size_t lineAt, lineLength, line, columnAt, columnLength, column;
  if (!NumberAfter(sentence, "line ", lineAt, lineLength, line) ||
      !NumberAfter(sentence, ", column ", columnAt, columnLength, column))
    return sentence;
  // The lexer shows its count of lines from 1.
  bool sameLine = line == cut->Parser.Lines + 1;
  size_t textLine = line + (cut->Text.Lines - cut->Parser.Lines);
  size_t textColumn = sameLine ? cut->Text.Column + (column - cut->Parser.Column) : column;
  sentence.replace(columnAt, columnLength, std::to_string(textColumn));
  sentence.replace(lineAt, lineLength, std::to_string(textLine));
  return sentence;
}

}  // namespace transfer

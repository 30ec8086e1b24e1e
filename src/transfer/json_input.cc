// Blanks are JSON's four (space, tab, line feed, carriage return); inside a
// string every byte is given, so only the blanks between values are cut.
#include "transfer/json_input.h"

#include <charconv>
#include <cstring>

namespace transfer {

namespace {

bool IsBlank(char byte) {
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

void JsonInput::Place::Pass(char byte) {
  if (byte == '\n') {
    ++Lines;
    Column = 0;
  } else {
    ++Column;
  }
}

void JsonInput::Place::Pass(const char* bytes, size_t count) {
  const char* end = bytes + count;
  const char* lineStart = nullptr;
  for (const char* p = bytes;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p) {
    ++Lines;
    lineStart = p + 1;
  }
  Column = lineStart == nullptr ? Column + count : static_cast<size_t>(end - lineStart);
}

JsonInput::JsonInput(ImportText& text) : text_(text), block_(new char[ImportText::BlockSize]) {
  at_ = end_ = block_.get();
  NextBlock();
}

void JsonInput::Drop(char byte, size_t kept) {
  if (!dropping_) {
    // Where the text stands: as many lines on as after the last cut, and on
    // the line of that cut, as many columns on as well.
    Place parser = parser_;
    parser.Pass(block_.get(), kept);
    Place inText = parser;
    if (cutCount_ > 0) {
      const Cut& last = cuts_[1];
      inText.Lines += last.Text.Lines - last.Parser.Lines;
      if (parser.Lines == last.Parser.Lines)
        inText.Column = last.Text.Column + (parser.Column - last.Parser.Column);
    }
    cuts_[0] = cuts_[1];
    cuts_[1] = {given_ + kept, parser, inText};
    if (cutCount_ < 2) ++cutCount_;
    dropping_ = true;
  }
  cuts_[1].Text.Pass(byte);
}

void JsonInput::EndDrop() {
  dropping_ = false;
  blanks_ = 0;
}

void JsonInput::NextBlock() {
  size_t given = static_cast<size_t>(end_ - block_.get());
  parser_.Pass(block_.get(), given);
  given_ += given;
  char* out = block_.get();
  // A text given whole is looked at a block's worth at a time.
  auto next = [this] { return text_.Available().substr(0, ImportText::BlockSize); };
  for (std::string_view in = next(); out == block_.get() && !in.empty(); in = next()) {
    for (char byte : in) {
      if (inString_) {
        if (escaped_) {
          escaped_ = false;
        } else if (byte == '\\') {
          escaped_ = true;
        } else if (byte == '"') {
          inString_ = false;
        }
      } else if (IsBlank(byte)) {
        if (blanks_ >= KeptBlanks) {
          Drop(byte, static_cast<size_t>(out - block_.get()));
          continue;
        }
        ++blanks_;
      } else {
        if (dropping_) EndDrop();
        blanks_ = 0;
        if (byte == '"') inString_ = true;
      }
      *out++ = byte;
    }
    text_.Skip(in.size());
  }
  if (out == block_.get() && dropping_) EndDrop();
  at_ = block_.get();
  end_ = out;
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

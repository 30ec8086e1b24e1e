// Blanks are JSON's four (space, tab, line feed, carriage return); inside a
// string every byte is given, so only the blanks between values are cut.
#include "transfer/json_input.h"

#include <array>
#include <charconv>
#include <cstring>

namespace transfer {

namespace {

bool IsBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// The bytes that end a string's plain run: its closing quote and a backslash.
constexpr std::array<bool, 256> EndsPlainRun = [] {
  std::array<bool, 256> ends{};
  ends['"'] = ends['\\'] = true;
  return ends;
}();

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

void JsonInput::Place::Pass(const char* bytes, size_t count) {
  if (count == 0) return;  // an empty span may stand nowhere
  const char* end = bytes + count;
  const char* lineStart = nullptr;
  for (const char* p = bytes;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p) {
    ++Lines;
    lineStart = p + 1;
  }
  Column = lineStart == nullptr ? Column + count : static_cast<size_t>(end - lineStart);
}

JsonInput::JsonInput(ImportText& text) : text_(text) {
  NextSpan();
}

size_t JsonInput::Given(std::string_view in) {
  // The state is kept in locals while the bytes are looked at; a string is
  // passed through to its closing quote, looking only for it and for
  // backslashes.
  const char* bytes = in.data();
  size_t count = in.size();
  bool inString = inString_;
  size_t blanks = blanks_;
  size_t given = 0;
  if (escaped_ && count > 0) {
    escaped_ = false;
    given = 1;
  }
  while (given < count) {
    if (inString) {
      while (given < count && !EndsPlainRun[static_cast<unsigned char>(bytes[given])]) ++given;
      if (given == count) break;
      if (bytes[given] == '"') {
        inString = false;
        ++given;
      } else if (given + 1 < count) {
        given += 2;
      } else {
        escaped_ = true;
        given = count;
      }
      continue;
    }
    char byte = bytes[given];
    if (IsBlank(byte)) {
      if (blanks >= KeptBlanks) break;
      ++blanks;
    } else {
      blanks = 0;
      if (byte == '"') inString = true;
    }
    ++given;
  }
  // A byte given after a cut run is not a blank: the run has ended.
  if (given > 0) dropping_ = false;
  inString_ = inString;
  blanks_ = blanks;
  return given;
}

size_t JsonInput::Dropped(std::string_view in) {
  if (!dropping_) {
    // Where the text stands: as many lines on as after the last cut, and on
    // the line of that cut, as many columns on as well.
    Place inText = parser_;
    if (cutCount_ > 0) {
      const Cut& last = cuts_[1];
      inText.Lines += last.Text.Lines - last.Parser.Lines;
      if (parser_.Lines == last.Parser.Lines)
        inText.Column = last.Text.Column + (parser_.Column - last.Parser.Column);
    }
    cuts_[0] = cuts_[1];
    cuts_[1] = {given_, parser_, inText};
    if (cutCount_ < 2) ++cutCount_;
    dropping_ = true;
  }
  size_t dropped = 0;
  while (dropped < in.size() && IsBlank(in[dropped])) ++dropped;
  cuts_[1].Text.Pass(in.data(), dropped);
  return dropped;
}

std::string_view JsonInput::NextSpan() {
  parser_.Pass(span_.data(), span_.size());
  given_ += span_.size();
  text_.Skip(span_.size());
  span_ = {};
  for (std::string_view in = text_.Available(); !in.empty(); in = text_.Available()) {
    size_t given = Given(in);
    if (given > 0) {
      span_ = in.substr(0, given);
      break;
    }
    text_.Skip(Dropped(in));
  }
  if (span_.empty() && dropping_) {
    dropping_ = false;
    blanks_ = 0;
  }
  return span_;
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

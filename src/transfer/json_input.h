// The JSON text as the parser reads it: the import's bytes in order, except
// that a run of blanks between values longer than KeptBlanks is cut to its
// first KeptBlanks bytes. The parser (nlohmann's lexer) keeps every byte it
// reads before a value until the value starts, so a text padded with
// megabytes of blanks would be held whole; cut short, the parse is the same,
// and the place a fault names is put back to the place in the text as it
// was. The parser reads the bytes where the text holds them, a span at a
// time: a span ends at the end of the bytes read so far or at a blank that
// is cut, so nothing is copied.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "transfer/import_text.h"

namespace transfer {

class JsonInput {
 public:
  static constexpr size_t KeptBlanks = 4096;

  explicit JsonInput(ImportText& text);

  // The bytes as the parser's input adapter takes them: an input iterator
  // over the text, equal to the end one once the text has ended. It reads
  // its span itself and asks the input for the next only at the span's end.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;
    explicit Iterator(JsonInput* input) : input_(input) { Take(input->span_); }
    char operator*() const { return *at_; }
    Iterator& operator++() {
      if (++at_ == end_) Take(input_->NextSpan());
      return *this;
    }
    // The end iterator, and one whose text has ended, stand nowhere.
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void Take(std::string_view span) {
      at_ = span.empty() ? nullptr : span.data();
      end_ = at_ == nullptr ? nullptr : at_ + span.size();
    }
    JsonInput* input_ = nullptr;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }

  // A parse fault's sentence ("parse error at line L, column C: ..."), its
  // place given as the parser counted it over what it was given, and
  // position, the count of bytes it had read: the sentence with the line
  // and column in the text as it was.
  std::string AsInText(std::string sentence, size_t position) const;

 private:
  // Where the reading stood, as nlohmann's lexer counts lines and columns:
  // a column counts the bytes since the last line feed.
  struct Place {
    size_t Lines = 0;
    size_t Column = 0;
    void Pass(const char* bytes, size_t count);
  };
  // A cut: after Given bytes given to the parser, which stood at Parser,
  // a run went on to the place Text in the text.
  struct Cut {
    size_t Given = 0;
    Place Parser, Text;
  };

  // Takes the span the parser has read from the text and finds the next
  // one; empty at the text's end.
  std::string_view NextSpan();
  // How many bytes from the start of `in` are given before one that is cut.
  size_t Given(std::string_view in);
  // How many bytes from the start of `in` are cut: `in` starts with a blank
  // beyond KeptBlanks in its run.
  size_t Dropped(std::string_view in);

  ImportText& text_;
  std::string_view span_;  // the bytes the parser reads, in the text's block
  size_t given_ = 0;       // bytes given before the span
  Place parser_;           // where the parser stands at the span's start
  size_t blanks_ = 0;      // the run of blanks outside strings, as given
  bool inString_ = false;
  bool escaped_ = false;   // in a string, after a backslash
  bool dropping_ = false;  // in a run whose rest is dropped
  // The last two cuts: a fault at the byte after the latest can only be
  // placed after the one before.
  Cut cuts_[2];
  size_t cutCount_ = 0;
};

}  // namespace transfer

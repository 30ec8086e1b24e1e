// The JSON text as the parser reads it: the import's bytes in order, except
// that a run of blanks between values longer than KeptBlanks is cut to its
// first KeptBlanks bytes. The parser (nlohmann's lexer) keeps every byte it
// reads before a value until the value starts, so a text padded with
// megabytes of blanks would be held whole; cut short, the parse is the same,
// and the place a fault names is put back to the place in the text as it
// was. The bytes are looked at a block at a time, and the parser reads them
// from the block as from any array.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>

#include "transfer/import_text.h"

namespace transfer {

class JsonInput {
 public:
  static constexpr size_t KeptBlanks = 4096;

  explicit JsonInput(ImportText& text);

  // The bytes as the parser's input adapter takes them: an input iterator
  // over the text, equal to the end one once the text has ended.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;
    explicit Iterator(JsonInput* input) : input_(input) {}
    char operator*() const { return *input_->at_; }
    Iterator& operator++() {
      if (++input_->at_ == input_->end_) input_->NextBlock();
      return *this;
    }
    bool operator==(const Iterator& other) const { return Ended() == other.Ended(); }

   private:
    bool Ended() const { return input_ == nullptr || input_->at_ == input_->end_; }
    JsonInput* input_ = nullptr;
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
    void Pass(char byte);
    void Pass(const char* bytes, size_t count);
  };
  // A cut: after Given bytes given to the parser, which stood at Parser,
  // a run went on to the place Text in the text.
  struct Cut {
    size_t Given = 0;
    Place Parser, Text;
  };

  // Fills the block with the next bytes of the text that the parser is
  // given; leaves it empty at the text's end.
  void NextBlock();
  // A blank beyond KeptBlanks in its run, at `kept` bytes into the block.
  void Drop(char byte, size_t kept);
  // The run of dropped blanks has ended.
  void EndDrop();

  ImportText& text_;
  std::unique_ptr<char[]> block_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  size_t given_ = 0;   // bytes given before the block
  Place parser_;       // where the parser stands at the block's start
  size_t blanks_ = 0;  // the run of blanks outside strings, as given
  bool inString_ = false;
  bool escaped_ = false;   // in a string, after a backslash
  bool dropping_ = false;  // in a run whose rest is dropped
  // The last two cuts: a fault at the byte after the latest can only be
  // placed after the one before.
  Cut cuts_[2];
  size_t cutCount_ = 0;
};

}  // namespace transfer

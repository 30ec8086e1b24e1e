// The import's text as it arrives, a block at a time, so that an import is
// read through one block of memory whatever its size: the CSV and JSON
// readers take its bytes in order, looking a few bytes ahead. The text
// comes from a function that reads the next block (the command line reads
// a file or standard input), or is given whole (tests, fuzzers).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace transfer {

class ImportText {
 public:
  // Fills into with up to room bytes and says how many; 0 at the end of the
  // text, and when the reading stops for any other reason.
  using ReadBlock = std::function<size_t(char* into, size_t room)>;

  static constexpr size_t BlockSize = 64 * 1024;
  // The farthest Peek looks ahead.
  static constexpr size_t LookAhead = 8;

  explicit ImportText(ReadBlock read);
  explicit ImportText(std::string_view whole);

  // The byte `ahead` places after the next one (0: the next one), as 0 to
  // 255, or -1 past the end of the text. ahead < LookAhead.
  int Peek(size_t ahead = 0) {
    if (at_ + ahead < length_) return static_cast<unsigned char>(data_[at_ + ahead]);
    return Refill(ahead + 1) ? static_cast<unsigned char>(data_[at_ + ahead]) : -1;
  }
  // Takes the next count bytes (no more than there are).
  void Skip(size_t count = 1) { at_ = at_ + count <= length_ ? at_ + count : length_; }
  bool AtEnd() { return Peek() < 0; }
  // The bytes from the reading place to the end of those read so far,
  // reading more when there are none; empty at the end of the text. Skip
  // takes them.
  std::string_view Available() {
    if (at_ == length_ && !Refill(1)) return {};
    return {data_ + at_, length_ - at_};
  }
  // Reads the rest of the text and drops it: what a reader leaves unread
  // is still read, so that the source's own end (its size, its failure) is
  // found.
  void ReadToTheEnd();

 private:
  // Reads until `wanted` bytes from the reading place are there or the text
  // ends; whether they are.
  bool Refill(size_t wanted);

  ReadBlock read_;
  std::unique_ptr<char[]> block_;  // for a text that is read
  const char* data_ = nullptr;
  size_t length_ = 0;  // of data_
  size_t at_ = 0;      // the reading place in data_
  bool ended_ = false;
};

}  // namespace transfer

// Numbers as the record screen shows them, without the C library's
// formatting.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// A number in decimal, with a minus sign when negative, in a small buffer.
class NumberText {
 public:
  explicit NumberText(int64_t value) {
    length_ =
        static_cast<int>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
  }
  std::string_view View() const { return {digits_, static_cast<size_t>(length_)}; }

 private:
  char digits_[24];
  int length_;
};

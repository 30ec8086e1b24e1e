// A text of at most Capacity single-byte characters, held as a length and
// Capacity character cells, the way the user file stores its names and dates.
// Assigning a longer text keeps its first Capacity characters. Cells past the
// length are not part of the text, but they are kept: a text read from a
// record keeps the record's cells behind it, and writing it back puts them
// where they were.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

template <int Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "the length must fit in one byte");

 public:
  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design

  constexpr ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    for (int i = 0; i < length_; ++i) cells_[i] = text[i];
  }

  // All Capacity cells and a length (at most Capacity), as a record holds them.
  constexpr void AssignCells(const char* cells, int length) {
    length_ = static_cast<uint8_t>(length < Capacity ? length : Capacity);
    for (int i = 0; i < Capacity; ++i) cells_[i] = cells[i];
  }
  // Every cell, the text's and those behind it.
  const std::array<char, Capacity>& Cells() const { return cells_; }

  constexpr int Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {cells_.data(), length_}; }

  // The i-th character, counting from 0; i must be below Length().
  constexpr uint8_t At(int i) const { return static_cast<uint8_t>(cells_[i]); }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  uint8_t length_ = 0;
  std::array<char, Capacity> cells_{};
};

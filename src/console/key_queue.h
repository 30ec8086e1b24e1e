// Key bytes that the terminal has delivered and the program has not read yet.
// A fixed ring, so nothing is allocated while the program runs; when it is
// full, further keys are dropped, as a PC keyboard buffer does.
#pragma once

#include <array>
#include <cstdint>

namespace console {

class KeyQueue {
 public:
  static constexpr int Capacity = 256;

  bool Empty() const { return count_ == 0; }
  int Room() const { return Capacity - count_; }
  void Clear() { head_ = count_ = 0; }

  void Push(uint8_t byte) {
    if (count_ == Capacity) return;
    bytes_[(head_ + count_) % Capacity] = byte;
    ++count_;
  }

  // Must not be called when empty.
  uint8_t Pop() {
    uint8_t byte = bytes_[head_];
    head_ = (head_ + 1) % Capacity;
    --count_;
    return byte;
  }

 private:
  std::array<uint8_t, Capacity> bytes_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace console

// The block is filled from its start: the few bytes not yet taken move
// there first, so a look-ahead that crosses the block's end still sees
// them.
#include "transfer/import_text.h"

#include <cstring>
#include <utility>

namespace transfer {

ImportText::ImportText(ReadBlock read)
    : read_(std::move(read)), block_(new char[BlockSize]), data_(block_.get()) {}

ImportText::ImportText(std::string_view whole)
    : data_(whole.data()), length_(whole.size()), ended_(true) {}

bool ImportText::Refill(size_t wanted) {
  if (ended_) return at_ + wanted <= length_;
  size_t left = length_ - at_;
  std::memmove(block_.get(), block_.get() + at_, left);
  at_ = 0;
  length_ = left;
  while (length_ < wanted && !ended_) {
    size_t n = read_(block_.get() + length_, BlockSize - length_);
    if (n == 0) ended_ = true;
    length_ += n;
  }
  return wanted <= length_;
}

void ImportText::ReadToTheEnd() {
  while (!ended_) {
    at_ = length_;
    Refill(1);
  }
  at_ = length_;
}

}  // namespace transfer

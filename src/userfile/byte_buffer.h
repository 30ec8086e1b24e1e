// A run of a file's bytes in memory. Its room is made without being
// filled first: a buffer sized for the largest file the load takes touches
// only the pages that a read or a copy writes into, so a small file costs
// little memory and nothing is written twice.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// An allocator whose value-initialisation (resize, or the count
// constructor) leaves bytes as they are.
template <typename T>
struct LeftAsAllocated : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = LeftAsAllocated<U>;
  };
  LeftAsAllocated() = default;
  template <typename U>
  LeftAsAllocated(const LeftAsAllocated<U>&) {}
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<uint8_t, LeftAsAllocated<uint8_t>>;

// The in-memory table of every player record, filled once at start and
// written back on request. Slots are numbered from 1, as the screen shows
// them. The program owns one table for the whole run and passes it to the
// code that reads or changes it.
//
// A load hands the table the file's bytes as read, which the remembered
// file shares for its comparison, and each slot is decoded from them when
// it is first reached: a first screen touches the memory of the records it
// shows, not of all of them. Once every loaded record has been reached the
// table lets the bytes go. The room for the slots is made a block of slots
// at a time as they are reached, never MaxUsers whatever the file's size,
// and it is not filled before it is used; a slot never moves.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "userfile/byte_buffer.h"
#include "userfile/user_record.h"

constexpr int MaxUsers = 500;

// A record's fields (whose texts keep the cells the file had behind them, so
// that a write-back gives an untouched record back byte for byte) and its mark.
struct UserSlot : UserFields {
  uint8_t Deleted = 0;  // 1: left out of the next write-back
};

class UserTable {
 public:
  UserTable() = default;
  UserTable(const UserTable&) = delete;
  UserTable& operator=(const UserTable&) = delete;

  // Slot 1 to RecordCount (to MaxUsers while it is being filled); a slot
  // not filled yet holds a loaded record, or empty fields. A reference to a
  // slot holds until the table takes other records.
  UserSlot& operator[](int slot) { return Reach(slot); }
  // Slot 1 to RecordCount, once filled. Decoding a loaded record on the way
  // is not a change to the table.
  const UserSlot& operator[](int slot) const {
    assert(slot <= RecordCount || IsReached(slot));
    return Reach(slot);
  }

  // Takes the whole records of a load's bytes (at most MaxUsers) as slots 1
  // to RecordCount, each to be decoded when first reached; bytes after the
  // last whole record are not a slot's. What was in the table before is gone.
  void TakeLoaded(std::shared_ptr<const ByteBuffer> bytes);
  // Takes the records (at most MaxUsers) as slots 1 to RecordCount, none
  // marked; what was in the table before is gone.
  void TakeRecords(const std::vector<UserFields>& records);

  // The records loaded or taken; fixed after that but in tests, which fill
  // slots up to the count they set.
  int16_t RecordCount = 0;
  bool Modified = false;  // the table holds changes not yet written

 private:
  // Room for one slot, left unfilled until the slot is reached, and the
  // blocks the room is made in: each made when one of its slots is first
  // reached, and never moved.
  struct alignas(UserSlot) SlotRoom {
    unsigned char Bytes[sizeof(UserSlot)];
  };
  static constexpr int SlotsPerBlock = 32;
  static constexpr int BlockCount = (MaxUsers + SlotsPerBlock - 1) / SlotsPerBlock;
  struct SlotBlock {
    uint32_t Reached = 0;  // a bit for each slot filled
    SlotRoom Slots[SlotsPerBlock];
  };
  static_assert(SlotsPerBlock <= 32, "a bit for each slot of a block");

  UserSlot& Reach(int slot) const;
  bool IsReached(int slot) const;
  void Forget();

  // A decoded slot holds only plain values, so it is copied and dropped as
  // its bytes are.
  static_assert(std::is_trivially_copyable_v<UserSlot> &&
                std::is_trivially_destructible_v<UserSlot>);

  // The records slots are decoded from: the loaded bytes' whole records,
  // none once every one of them has been reached.
  int LoadedCount() const {
    return loaded_ != nullptr ? static_cast<int>(loaded_->size() / RecordSize) : 0;
  }

  // The bytes slots are decoded from, and how many of them are still to be.
  mutable std::shared_ptr<const ByteBuffer> loaded_;
  mutable int unreached_ = 0;
  mutable std::array<std::unique_ptr<SlotBlock>, BlockCount> blocks_;
};

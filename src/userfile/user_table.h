// The in-memory table of every player record, filled once at start and
// written back on request. Slots are numbered from 1, as the screen shows
// them. The program owns one table for the whole run and passes it to the
// code that reads or changes it.
//
// The table holds as many slots as it has records, never room for
// MaxUsers whatever the file's size: the slots are made when the first one
// beyond those there is reached, all RecordCount of them at once.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "userfile/user_record.h"

constexpr int MaxUsers = 500;

// A record's fields (whose texts keep the cells the file had behind them, so
// that a write-back gives an untouched record back byte for byte) and its mark.
struct UserSlot : UserFields {
  uint8_t Deleted = 0;  // 1: left out of the next write-back
};

class UserTable {
 public:
  // Slot 1 to RecordCount (to MaxUsers while it is being filled).
  UserSlot& operator[](int slot) {
    assert(slot >= 1 && slot <= MaxUsers);
    if (static_cast<size_t>(slot) > slots_.size()) MakeSlots(slot);
    return slots_[slot - 1];
  }
  // Slot 1 to RecordCount, once filled.
  const UserSlot& operator[](int slot) const {
    assert(slot >= 1 && static_cast<size_t>(slot) <= slots_.size());
    return slots_[slot - 1];
  }

  int16_t RecordCount = 0;  // records loaded; fixed after the load
  bool Modified = false;    // the table holds changes not yet written

 private:
  // Room for the slots up to RecordCount, or up to slot if that is more;
  // exactly that room, not the doubling a vector grows by.
  void MakeSlots(int slot) {
    size_t count = static_cast<size_t>(slot > RecordCount ? slot : RecordCount);
    if (count > static_cast<size_t>(MaxUsers)) count = MaxUsers;
    slots_.reserve(count);
    slots_.resize(count);
  }

  std::vector<UserSlot> slots_;
};

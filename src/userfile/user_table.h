// The in-memory table of every player record, filled once at start and
// written back on request. Slots are numbered from 1, as the screen shows
// them. The program owns one table for the whole run and passes it to the
// code that reads or changes it.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "userfile/user_record.h"

constexpr int MaxUsers = 500;

struct UserSlot : UserFields {
  uint8_t Deleted = 0;  // 1: left out of the next write-back
  // The record's bytes as loaded. A write-back starts each record from
  // these, so the cells behind a short text keep this record's own bytes.
  UserRecord Loaded;
};

class UserTable {
 public:
  UserSlot& operator[](int slot) {
    assert(slot >= 1 && slot <= MaxUsers);
    return slots_[slot - 1];
  }
  const UserSlot& operator[](int slot) const {
    assert(slot >= 1 && slot <= MaxUsers);
    return slots_[slot - 1];
  }

  int16_t RecordCount = 0;  // records loaded; fixed after the load
  bool Modified = false;    // the table holds changes not yet written

 private:
  std::array<UserSlot, MaxUsers> slots_{};
};

// The table's slots, made and decoded as they are reached.
#include "userfile/user_table.h"

#include <cstring>
#include <new>
#include <utility>

void UserTable::TakeLoaded(std::shared_ptr<const ByteBuffer> bytes) {
  const auto count = static_cast<int16_t>(bytes->size() / RecordSize);
  assert(count <= MaxUsers);
  room_.reset();
  reached_.clear();
  RecordCount = count;
  unreached_ = count;
  loaded_ = count > 0 ? std::move(bytes) : nullptr;
}

void UserTable::TakeRecords(const std::vector<UserFields>& records) {
  assert(records.size() <= static_cast<size_t>(MaxUsers));
  loaded_.reset();
  unreached_ = 0;
  room_.reset();
  reached_.clear();
  RecordCount = static_cast<int16_t>(records.size());
  // Each slot is a new record: nothing behind its texts comes from the old.
  for (int slot = 1; slot <= RecordCount; ++slot)
    static_cast<UserFields&>(Reach(slot)) = records[static_cast<size_t>(slot - 1)];
}

UserSlot& UserTable::Reach(int slot) const {
  assert(slot >= 1 && slot <= MaxUsers);
  if (static_cast<size_t>(slot) > reached_.size()) MakeRoom(slot);
  const size_t at = static_cast<size_t>(slot - 1);
  void* room = room_[at].Bytes;
  if (reached_[at] == 0) {
    UserSlot* fresh = ::new (room) UserSlot;
    if (slot <= LoadedCount()) {
      UserRecord record;
      std::memcpy(record.Bytes.data(), loaded_->data() + at * RecordSize, RecordSize);
      static_cast<UserFields&>(*fresh) = DecodeRecord(record);
      if (--unreached_ == 0) loaded_.reset();
    }
    reached_[at] = 1;
  }
  return *std::launder(static_cast<UserSlot*>(room));
}

void UserTable::MakeRoom(int slot) const {
  size_t count = static_cast<size_t>(slot > RecordCount ? slot : RecordCount);
  if (count > static_cast<size_t>(MaxUsers)) count = MaxUsers;
  // Not value-initialised: only the slots reached are ever written.
  std::unique_ptr<SlotRoom[]> room(new SlotRoom[count]);
  for (size_t i = 0; i < reached_.size(); ++i)
    if (reached_[i] != 0) std::memcpy(room[i].Bytes, room_[i].Bytes, sizeof(SlotRoom));
  room_ = std::move(room);
  reached_.resize(count, 0);
}

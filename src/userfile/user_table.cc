// The table's slots, made and decoded as they are reached.
#include "userfile/user_table.h"

#include <cstring>
#include <new>
#include <utility>

void UserTable::TakeLoaded(std::shared_ptr<const ByteBuffer> bytes) {
  // Integer division leaves out a partial record at the end: 100 bytes make two records.
  const auto count = static_cast<int16_t>(bytes->size() / RecordSize);
  assert(count <= MaxUsers);
  Forget();
  RecordCount = count;
  // Must match the number of records in loaded_, because Reach counts it down to decide when the
  // bytes can go.
  unreached_ = count;
  loaded_ = count > 0 ? std::move(bytes) : nullptr;
}

void UserTable::TakeRecords(const std::vector<UserFields>& records) {
  assert(records.size() <= static_cast<size_t>(MaxUsers));
  Forget();
  // Dropped before the loop below, or Reach would decode the old file's records into the new
  // slots.
  loaded_.reset();
  unreached_ = 0;
  RecordCount = static_cast<int16_t>(records.size());
  // Each slot is a new record: nothing behind its texts comes from the old.
  for (int slot = 1; slot <= RecordCount; ++slot)
    static_cast<UserFields&>(Reach(slot)) = records[static_cast<size_t>(slot - 1)];
}

void UserTable::Forget() {
  for (std::unique_ptr<SlotBlock>& block : blocks_) block.reset();
}

bool UserTable::IsReached(int slot) const {
  if (slot < 1 || slot > MaxUsers) return false;
  const int at = slot - 1;
  const SlotBlock* block = blocks_[static_cast<size_t>(at / SlotsPerBlock)].get();
  // Slot 33 has at 32, which is bit 0 of the second block.
  return block != nullptr && (block->Reached >> (at % SlotsPerBlock) & 1) != 0;
}

// Const, yet a first lookup may allocate a block, decode a record and release the loaded bytes,
// all through mutable members. Later lookups find the bit set and return the same slot, with any
// edits made to it.
UserSlot& UserTable::Reach(int slot) const {
  assert(slot >= 1 && slot <= MaxUsers);
  const int at = slot - 1;
  std::unique_ptr<SlotBlock>& block = blocks_[static_cast<size_t>(at / SlotsPerBlock)];
  // Not value-initialised: only the slots reached are ever written.
  if (block == nullptr) block.reset(new SlotBlock);
  const uint32_t bit = uint32_t{1} << (at % SlotsPerBlock);
  void* room = block->Slots[at % SlotsPerBlock].Bytes;
  if ((block->Reached & bit) == 0) {
    UserSlot* fresh = ::new (room) UserSlot;
    if (slot <= LoadedCount()) {
      UserRecord record;
      std::memcpy(record.Bytes.data(), loaded_->data() + static_cast<size_t>(at) * RecordSize,
                  RecordSize);
      static_cast<UserFields&>(*fresh) = DecodeRecord(record);
      // Once this reaches zero every loaded slot has its decoded copy, so no later lookup needs
      // the bytes.
      if (--unreached_ == 0) loaded_.reset();
    }
    block->Reached |= bit;
  }
  return *std::launder(static_cast<UserSlot*>(room));
}

// The records of the file in the table's slots, and back.
#include "userfile/table_bytes.h"

#include <cstring>

#include "userfile/check_places.h"
#include "userfile/host_failure.h"

LoadResult DecodeRecords(const StopControl& stop, const std::string& path, const uint8_t* bytes,
                         size_t count, UserTable& table) {
  table.RecordCount = static_cast<int16_t>(count / RecordSize);
  // One record is taken before the count is looked at, so a file without a
  // whole record fails here as a short read.
  int slot = 0;
  do {
    ++slot;
    if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}, {}};
    size_t at = static_cast<size_t>(slot - 1) * RecordSize;
    if (at + RecordSize > count) {
      // A failure while a stop is pending counts as the stop.
      if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}, {}};
      return {LoadOutcome::Failed,
              Failure(error_number::ShortRead, place::LoadRead,
                      path + " ended inside record " + std::to_string(slot) +
                          (slot == 1 ? ": it holds no whole record." : ".")),
              {}};
    }
    UserRecord record;
    std::memcpy(record.Bytes.data(), bytes + at, RecordSize);
    UserSlot& target = table[slot];
    static_cast<UserFields&>(target) = DecodeRecord(record);
    target.Deleted = 0;
  } while (slot < table.RecordCount);
  return {};
}

int CountUnmarked(const UserTable& table) {
  int count = 0;
  for (int slot = 1; slot <= table.RecordCount; ++slot) count += table[slot].Deleted == 0;
  return count;
}

int UnmarkedSlot(const UserTable& table, size_t index) {
  for (int slot = 1; slot <= table.RecordCount; ++slot)
    if (table[slot].Deleted == 0 && index-- == 0) return slot;
  return table.RecordCount;
}

size_t EncodeUnmarked(const UserTable& table, uint8_t* into) {
  size_t at = 0;
  for (int slot = 1; slot <= table.RecordCount; ++slot) {
    if (table[slot].Deleted != 0) continue;
    UserRecord record = EncodeRecord(table[slot]);
    std::memcpy(into + at, record.Bytes.data(), RecordSize);
    at += RecordSize;
  }
  return at;
}

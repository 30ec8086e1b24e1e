// The records of the file in the table's slots, and back.
#include "userfile/table_bytes.h"

#include <cstring>
#include <utility>

#include "userfile/check_places.h"
#include "userfile/host_failure.h"

LoadResult TakeRecords(const StopControl& stop, const std::string& path,
                       std::shared_ptr<const ByteBuffer> bytes, UserTable& table) {
  if (stop.StopRequested()) return {LoadOutcome::Interrupted, {}, {}};
  if (bytes->size() < static_cast<size_t>(RecordSize))
    return {LoadOutcome::Failed,
            Failure(error_number::ShortRead, place::LoadRead,
                    path + " ended inside record 1: it holds no whole record."),
            {}};
  table.TakeLoaded(std::move(bytes));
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

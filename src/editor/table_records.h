// The table's records as plain values in file order, for the transfer
// layer's selection, listing and comparison.
#pragma once

#include <vector>

#include "userfile/user_record.h"
#include "userfile/user_table.h"

inline std::vector<UserFields> LoadedRecords(const UserTable& table) {
  std::vector<UserFields> records;
  records.reserve(table.RecordCount);
  for (int slot = 1; slot <= table.RecordCount; ++slot) records.push_back(table[slot]);
  return records;
}

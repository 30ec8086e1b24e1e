// Which records the listing and the export show, and in what order: those
// whose name contains a part, sorted by one field, the first N of them. With
// nothing chosen, every record in file order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "userfile/record_fields.h"
#include "userfile/user_record.h"

namespace transfer {

struct RecordSelection {
  const std::u32string* NamePart = nullptr;  // --find: any letter case, as the editor finds
  std::optional<FieldId> SortBy;             // numbers highest first, texts A to Z
  std::optional<long long> Top;              // at most this many, after sorting
};

// A record and its number in the file, from 1.
struct NumberedRecord {
  int Number = 0;
  UserFields Fields;
};

// The chosen records; ties in the sort keep their file order.
std::vector<NumberedRecord> SelectRecords(std::span<const UserFields> records,
                                          const RecordSelection& selection);

// The column name of a field in any letter case ("highscore"), if it is one.
std::optional<FieldId> FieldNamed(std::string_view columnName);

}  // namespace transfer

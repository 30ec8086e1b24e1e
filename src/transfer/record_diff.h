// Two versions of a file's records side by side: each record's number with
// its old values, its new values, or both. A record with only old values was
// removed, one with only new values added.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "userfile/record_fields.h"
#include "userfile/user_record.h"

namespace transfer {

struct RecordVersions {
  int Number = 0;  // from 1
  std::optional<UserFields> Old;
  std::optional<UserFields> New;
};

// Record k of the old records beside record k of the new, as a write-back
// replaces them; the longer side's rest as removed or added records.
std::vector<RecordVersions> MatchByPlace(std::span<const UserFields> oldRecords,
                                         std::span<const UserFields> newRecords);

// Whether the field holds the same value in both: the same characters of a
// text, the same number.
bool SameValue(const UserFields& a, const UserFields& b, FieldId field);

}  // namespace transfer

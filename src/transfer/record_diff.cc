// Matching two versions of the records and comparing their values.
#include "transfer/record_diff.h"

#include <algorithm>

namespace transfer {

// Pairs records purely by index and compares them one field at a time, so a record inserted in the
// middle shifts all later pairs. With 3 old and 5 new records, numbers 4 and 5 carry only New.
std::vector<RecordVersions> MatchByPlace(std::span<const UserFields> oldRecords,
                                         std::span<const UserFields> newRecords) {
  std::vector<RecordVersions> matched;
  size_t count = std::max(oldRecords.size(), newRecords.size());
  matched.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    RecordVersions versions;
    versions.Number = static_cast<int>(i) + 1;
    if (i < oldRecords.size()) versions.Old = oldRecords[i];
    if (i < newRecords.size()) versions.New = newRecords[i];
    matched.push_back(versions);
  }
  return matched;
}

// Kind picks the accessor, so NumberOf is not asked for a text.
bool SameValue(const UserFields& a, const UserFields& b, FieldId field) {
  if (Field(field).Kind == FieldKind::Text) return TextOf(a, field) == TextOf(b, field);
  return NumberOf(a, field) == NumberOf(b, field);
}

}  // namespace transfer

// The selection: a filter by name, a stable sort by one field, a cut.
#include "transfer/record_selection.h"

#include <algorithm>
#include <cctype>

#include "text/name_match.h"

namespace transfer {

namespace {

// Whether a comes before b in the field's order: numbers highest first,
// texts by their bytes, which puts the code page's A to Z in order.
bool Before(const UserFields& a, const UserFields& b, FieldId field) {
  if (Field(field).Kind == FieldKind::Text) return TextOf(a, field) < TextOf(b, field);
  return NumberOf(a, field) > NumberOf(b, field);
}

}  // namespace

std::vector<NumberedRecord> SelectRecords(std::span<const UserFields> records,
                                          const RecordSelection& selection) {
  std::optional<text::NamePart> part;
  if (selection.NamePart != nullptr) part.emplace(*selection.NamePart);
  std::vector<NumberedRecord> chosen;
  chosen.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    if (!part || part->FoundIn(TextOf(records[i], FieldId::Name)))
      chosen.push_back({static_cast<int>(i) + 1, records[i]});
  if (selection.SortBy) {
    FieldId field = *selection.SortBy;
    std::stable_sort(chosen.begin(), chosen.end(), [&](const auto& a, const auto& b) {
      return Before(a.Fields, b.Fields, field);
    });
  }
  if (selection.Top && *selection.Top < static_cast<long long>(chosen.size()))
    chosen.resize(static_cast<size_t>(*selection.Top));
  return chosen;
}

std::optional<FieldId> FieldNamed(std::string_view columnName) {
  for (const FieldDescription& field : RecordFields) {
    std::string_view name = field.ColumnName;
    if (name.size() == columnName.size() &&
        std::equal(name.begin(), name.end(), columnName.begin(), [](char x, char y) {
          return std::tolower(static_cast<unsigned char>(x)) ==
                 std::tolower(static_cast<unsigned char>(y));
        }))
      return field.Id;
  }
  return std::nullopt;
}

}  // namespace transfer

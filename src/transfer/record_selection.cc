// The selection: a filter by name and date, a stable sort by one column, a
// cut.
#include "transfer/record_selection.h"

#include <algorithm>
#include <cctype>

#include "text/name_match.h"
#include "transfer/record_list.h"

namespace transfer {

namespace {

// Copies the records that pass the filters, each with its number, then sorts and cuts the copies.
// The number is set before sorting, so it still tells the place in the file afterwards. Before
// supplies the order and leaves last-played texts to DateBefore. Names of columns are looked up
// through the comparison here, which folds single bytes by the C locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether date a comes before date b: days newest first, then the texts
// that are no date, by their bytes.
bool DateBefore(std::string_view a, std::string_view b) {
  std::optional<DayNumber> dayA = ReadPlayedDate(a), dayB = ReadPlayedDate(b);
  // A later day is a larger number, so 19931224 goes before 19920229.
  if (dayA && dayB) return *dayA > *dayB;
  // Just one of the two is a date here, and it goes first whichever side it is on.
  if (dayA || dayB) return dayA.has_value();
  return a < b;
}

// Whether a comes before b by the key.
bool Before(const NumberedRecord& a, const NumberedRecord& b, const SortKey& key) {
  switch (key.What) {
    case SortKey::Kind::RecordNumber:
      // The comparisons are strict because the sort needs equal records to be "not before" each
      // other both ways.
      return a.Number > b.Number;
    case SortKey::Kind::Average:
      return AverageScore(a.Fields.Cumulative, a.Fields.TimesPlayed) >
             AverageScore(b.Fields.Cumulative, b.Fields.TimesPlayed);
    case SortKey::Kind::Field:
      break;
  }
  // Must come before the test for text, as LastPlayed is a text too: by bytes 02/01/92 would
  // precede the newer 12/24/93.
  if (key.Field == FieldId::LastPlayed)
    return DateBefore(TextOf(a.Fields, key.Field), TextOf(b.Fields, key.Field));
  if (Field(key.Field).Kind == FieldKind::Text)
    return TextOf(a.Fields, key.Field) < TextOf(b.Fields, key.Field);
  return NumberOf(a.Fields, key.Field) > NumberOf(b.Fields, key.Field);
}

// A text that is no date gives false, so this filter drops the record; so does a game on the day
// itself.
bool PlayedBefore(const UserFields& record, DayNumber day) {
  std::optional<DayNumber> played = ReadPlayedDate(TextOf(record, FieldId::LastPlayed));
  return played && *played < day;
}

}  // namespace

std::vector<NumberedRecord> SelectRecords(std::span<const UserFields> records,
                                          const RecordSelection& selection) {
  // Built once for all records, and left empty when no name part is asked for.
  std::optional<text::NamePart> part;
  if (selection.NamePart != nullptr) part.emplace(*selection.NamePart);
  std::vector<NumberedRecord> chosen;
  chosen.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (part && !part->FoundIn(TextOf(records[i], FieldId::Name))) continue;
    if (selection.PlayedBefore && !PlayedBefore(records[i], *selection.PlayedBefore)) continue;
    chosen.push_back({static_cast<int>(i) + 1, records[i]});
  }
  if (selection.SortBy) {
    const SortKey& key = *selection.SortBy;
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](const auto& a, const auto& b) { return Before(a, b, key); });
  }
  // Cutting after the sort makes a Top of 3 by HighScore the three highest of all matches. A Top
  // above the count is passed over, since resize would then add blank records.
  if (selection.Top && *selection.Top < static_cast<long long>(chosen.size()))
    chosen.resize(static_cast<size_t>(*selection.Top));
  return chosen;
}

std::optional<FieldId> FieldNamed(std::string_view columnName) {
  for (const FieldDescription& field : RecordFields)
    if (SameIgnoringCase(field.ColumnName, columnName)) return field.Id;
  return std::nullopt;
}

std::string ColumnNames() {
  std::string names;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    if (f > 0) names += f + 1 == RecordFields.size() ? " or " : ", ";
    names += RecordFields[f].ColumnName;
  }
  return names;
}

std::string SortColumnNames(bool listHeadings) {
  std::string names;
  auto add = [&](std::string_view name) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  };
  // Record and Average stand around the fields, as in the table's own column order.
  if (listHeadings) add(ListRecordHeading);
  for (const FieldDescription& field : RecordFields)
    if (!listHeadings)
      add(field.ColumnName);
    else if (field.ListHeading != field.ColumnName)
      add(field.ListHeading);
  if (listHeadings) add(ListAverageHeading);
  return names;
}

std::optional<SortKey> SortKeyNamed(std::string_view name) {
  for (const FieldDescription& field : RecordFields)
    if (SameIgnoringCase(field.ColumnName, name) || SameIgnoringCase(field.ListHeading, name))
      return SortKey{SortKey::Kind::Field, field.Id};
  // Fields are tried first, so a field's name would win over these two. The key's Field stays at
  // its default, which Before does not read for these kinds.
  if (SameIgnoringCase(name, ListAverageHeading)) return SortKey{SortKey::Kind::Average};
  if (SameIgnoringCase(name, ListRecordHeading)) return SortKey{SortKey::Kind::RecordNumber};
  return std::nullopt;
}

}  // namespace transfer

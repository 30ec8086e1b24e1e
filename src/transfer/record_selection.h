// Which records the listing and the export show, and in what order: those
// whose name contains a part and whose last game was before a day, sorted
// by one column, the first N of them. With nothing chosen, every record in
// file order. The same choice names the records of --set=all and
// --delete=all.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "transfer/played_date.h"
#include "userfile/record_fields.h"
#include "userfile/user_record.h"

namespace transfer {

// A column to sort by: one of the six fields, the average score or the
// record number, as the listing shows them.
struct SortKey {
  enum class Kind { Field, Average, RecordNumber };
  Kind What = Kind::Field;
  FieldId Field = FieldId::Name;  // for Kind::Field
};

struct RecordSelection {
  const std::u32string* NamePart = nullptr;  // --find: any letter case, as the editor finds
  std::optional<DayNumber> PlayedBefore;     // only dates that read as one, before this day
  std::optional<SortKey> SortBy;             // see SelectRecords
  std::optional<long long> Top;              // at most this many, after sorting
};

// A record and its number in the file, from 1.
struct NumberedRecord {
  int Number = 0;
  UserFields Fields;
};

// The chosen records. Numbers sort highest first; names by their code page
// bytes, which puts A to Z in order; last-played dates that read as a date
// newest first, then every other date text by its bytes. Ties keep their
// file order.
std::vector<NumberedRecord> SelectRecords(std::span<const UserFields> records,
                                          const RecordSelection& selection);

// The column name of a field in any letter case ("highscore"), if it is one.
std::optional<FieldId> FieldNamed(std::string_view columnName);

// "Name, LastPlayed, ... or NextQuestion", for a sentence.
std::string ColumnNames();

// The names SortKeyNamed takes, for a sentence: the column names of the
// CSV header, or the list's headings that differ from them.
std::string SortColumnNames(bool listHeadings);

// A column to sort by, in any letter case: a field's column name
// (HighScore) or the listing's heading for it (High), Average, or Record.
std::optional<SortKey> SortKeyNamed(std::string_view name);

}  // namespace transfer

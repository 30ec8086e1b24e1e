// The six values of a record, described once: how the record screen labels
// and places each, how its editor takes it, what it may hold, and the names
// the listing, the export and the import give it. The table is in the record
// screen's order, which is also the order of the export's columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "userfile/user_record.h"

enum class FieldId { Name, LastPlayed, HighScore, Cumulative, TimesPlayed, NextQuestion };

enum class FieldKind {
  Text,      // a short string; an edited one is upper-cased and padded to its capacity
  Number16,  // signed 16-bit
  Number32,  // signed 32-bit
};

struct FieldDescription {
  FieldId Id;
  FieldKind Kind;
  int Capacity;                  // a text's characters; 0 for a number
  std::string_view Label;        // 15 characters, so that every value starts in column 16
  int Row;                       // on the record screen
  int SpacesAfter;               // written after a number, over a longer earlier value
  int EntryWidth;                // cells of the entry field its editor paints and blanks
  std::string_view ColumnName;   // in the export and the import
  std::string_view ListHeading;  // in the listing
};

// A 16-bit number takes 1 to 6 characters, so 5 spaces after it always
// cover a longer earlier value; a cumulative score that shrinks by more
// leaves its tail visible, as the screen has always looked. The entry fields
// of the next question and the times played are narrower than the 12
// characters their editors take, so characters typed beyond them stay on
// screen until something is drawn over them.
inline constexpr std::array<FieldDescription, 6> RecordFields = {{
    {FieldId::Name, FieldKind::Text, NameCapacity, "Players Name : ", 4, 0, NameCapacity, "Name",
     "Name"},
    {FieldId::LastPlayed, FieldKind::Text, DateCapacity, "Last Played  : ", 5, 0, DateCapacity,
     "LastPlayed", "Date"},
    {FieldId::HighScore, FieldKind::Number16, 0, "Highest Score: ", 6, 7, 12, "HighScore", "High"},
    {FieldId::Cumulative, FieldKind::Number32, 0, "Cumulative   : ", 7, 5, 12, "Cumulative",
     "Cumulative"},
    {FieldId::TimesPlayed, FieldKind::Number16, 0, "Times Played : ", 8, 5, 10, "TimesPlayed",
     "Plays"},
    {FieldId::NextQuestion, FieldKind::Number16, 0, "Next Question: ", 9, 5, 10, "NextQuestion",
     "Question"},
}};

constexpr const FieldDescription& Field(FieldId id) {
  return RecordFields[static_cast<size_t>(id)];
}

// The range a number field holds in the file.
constexpr int64_t LowestValue(FieldKind kind) {
  return kind == FieldKind::Number16 ? std::numeric_limits<int16_t>::min()
                                     : std::numeric_limits<int32_t>::min();
}
constexpr int64_t HighestValue(FieldKind kind) {
  return kind == FieldKind::Number16 ? std::numeric_limits<int16_t>::max()
                                     : std::numeric_limits<int32_t>::max();
}

// A text field's characters; the field must be a text.
std::string_view TextOf(const UserFields& fields, FieldId id);
// Keeps the first Capacity characters of the text.
void SetText(UserFields& fields, FieldId id, std::string_view text);
// A number field's value; the field must be a number.
int32_t NumberOf(const UserFields& fields, FieldId id);
// The value must lie in the field's range.
void SetNumber(UserFields& fields, FieldId id, int32_t value);

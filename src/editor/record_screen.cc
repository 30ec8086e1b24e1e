// The record screen. Every drawing overwrites exactly the columns it always
// writes and never clears, so what earlier drawings left to the right of a
// shorter value stays visible. Rows 3, 11 and 13 are passed over with a line
// feed and carriage return pair.
#include "editor/record_screen.h"

#include <cstdio>
#include <string_view>

#include "editor/center.h"
#include "editor/number_text.h"
#include "editor/screen_layout.h"
#include "userfile/record_fields.h"

namespace {

constexpr std::string_view Title = "- * -  Quizmar Userfile Editor  - * -";
constexpr std::string_view DeletedMarker = "DELETED";
constexpr std::string_view NoMarker = "       ";
constexpr std::string_view AverageLabel = "Average Score: ";
constexpr std::string_view HelpLine1 =
    "F1-Name     F2-High Score     F3-Question     F4-Plays     F5-Date ";
constexpr std::string_view HelpLine2 =
    "F6-Cume     F7-Forward        F8-Backward     F9-Delete    F10-File";
constexpr std::string_view PassOverRow = "\n\r";
constexpr std::string_view ViewLine = "View only: F7 and F8 step through the records, Esc leaves.";
constexpr int ViewLineRow = 17;
// Spaces after the average score and after the counter, as after most
// numbers: they cover what is left of a longer value drawn before.
constexpr int SpacesAfterNumber = 5;

// The screen writes the fields one row after the other, then the average.
constexpr bool FieldsOnConsecutiveRows() {
  for (size_t i = 1; i < RecordFields.size(); ++i)
    if (RecordFields[i].Row != RecordFields[i - 1].Row + 1) return false;
  return RecordFields.back().Row + 1 == row::AverageScore;
}
static_assert(FieldsOnConsecutiveRows());

// Throws BreakRequest.
void WriteCentred(console::Console& console, std::string_view text) {
  console.WriteText(Center(text, console::ScreenColumns).View());
}

// Throws BreakRequest.
void WriteLabel(console::Console& console, std::string_view label) {
  console.SetForeground(colour::LightGreen);
  console.WriteText(label);
  console.SetForeground(colour::White);
}

// Throws BreakRequest.
void WriteNumber(console::Console& console, int64_t value, int spacesAfter) {
  console.WriteText(NumberText(value).View());
  console.WriteText(Spaces.substr(0, spacesAfter));
}

// One field's row: a name or a date is whatever bytes the file held, shown
// and never acted on; a number is followed by its spaces.
// Throws BreakRequest.
void WriteField(console::Console& console, const UserSlot& slot, const FieldDescription& field) {
  WriteLabel(console, field.Label);
  if (field.Kind == FieldKind::Text)
    console.WriteGlyphs(TextOf(slot, field.Id));
  else
    WriteNumber(console, NumberOf(slot, field.Id), field.SpacesAfter);
}

}  // namespace

void ShowRecord(console::Console& console, const UserTable& table, int currentRecord) {
  const UserSlot& slot = table[currentRecord];

  console.MoveCursor(1, row::Title);
  console.SetForeground(colour::LightRed);
  console.SetBackground(colour::Black);
  console.WriteLine(Center(Title, console::ScreenColumns).View());

  console.SetForeground(colour::Yellow);
  WriteCentred(console, slot.Deleted == 1 ? DeletedMarker : NoMarker);
  console.WriteText(PassOverRow);
  console.WriteLine("");

  for (const FieldDescription& field : RecordFields) {
    WriteField(console, slot, field);
    console.WriteLine("");
  }
  WriteLabel(console, AverageLabel);
  WriteNumber(console, AverageScore(slot.Cumulative, slot.TimesPlayed), SpacesAfterNumber);
  console.WriteText(PassOverRow);
  console.WriteLine("");

  char counter[40];
  int length = std::snprintf(counter, sizeof counter, "Record #%d of %d", currentRecord,
                             static_cast<int>(table.RecordCount));
  console.SetForeground(colour::LightMagenta);
  WriteCentred(console, std::string_view(counter, length));
  console.WriteText(Spaces.substr(0, SpacesAfterNumber));
  console.WriteText(PassOverRow);
  console.WriteLine("");

  console.SetForeground(colour::LightCyan);
  console.WriteLine(Center(HelpLine1, console::ScreenColumns).View());
  console.WriteLine(Center(HelpLine2, console::ScreenColumns).View());

  console.MoveCursor(ValueColumn, Field(FieldId::Name).Row);
}

void ShowViewLine(console::Console& console) {
  console.MoveCursor(1, ViewLineRow);
  console.SetForeground(colour::Yellow);
  console.SetBackground(colour::Black);
  WriteCentred(console, ViewLine);
}

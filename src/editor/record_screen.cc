// The record screen. Every drawing overwrites exactly the columns it always
// writes and never clears, so what earlier drawings left to the right of a
// shorter value stays visible. Rows 3, 11 and 13 are passed over with a line
// feed and carriage return pair.
#include "editor/record_screen.h"

#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "editor/center.h"
#include "editor/layout.h"
#include "editor/number_text.h"
#include "editor/program_state.h"
#include "userfile/user_table.h"

using namespace console;

namespace {

constexpr std::string_view Title = "- * -  Quizmar Userfile Editor  - * -";
constexpr std::string_view DeletedMarker = "DELETED";
constexpr std::string_view NoMarker = "       ";
constexpr std::string_view HelpLine1 =
    "F1-Name     F2-High Score     F3-Question     F4-Plays     F5-Date ";
constexpr std::string_view HelpLine2 =
    "F6-Cume     F7-Forward        F8-Backward     F9-Delete    F10-File";
constexpr std::string_view PassOverRow = "\n\r";
// Spaces after a number cover what is left of a longer value drawn before.
// A 16-bit number takes 1 to 6 characters, so 5 always suffice for it; a
// cumulative score that shrinks by more leaves its tail visible, as the
// screen has always looked. The counter is followed by 5 as well.
constexpr std::string_view AfterHighScore = "       ";
constexpr std::string_view AfterNumber = "     ";

void WriteCentred(std::string_view text) {
  WriteText(Center(text, ScreenWidth).View());
}
void EndLine() {
  WriteLine("");
}

void WriteLabel(std::string_view label) {
  SetForeground(colour::LightGreen);
  WriteText(label);
  SetForeground(colour::White);
}

// A name or a date is whatever bytes the file held: shown, never acted on.
void WriteTextField(std::string_view label, std::string_view value) {
  WriteLabel(label);
  WriteGlyphs(value);
}

void WriteNumberField(std::string_view label, std::string_view value, std::string_view trailing) {
  WriteLabel(label);
  WriteText(value);
  WriteText(trailing);
}

}  // namespace

void ShowRecord() {
  const UserSlot& slot = UserTable[CurrentRecord];

  MoveCursor(1, row::Title);
  SetForeground(colour::LightRed);
  SetBackground(colour::Black);
  WriteLine(Center(Title, ScreenWidth).View());

  SetForeground(colour::Yellow);
  WriteCentred(slot.Deleted == 1 ? DeletedMarker : NoMarker);
  WriteText(PassOverRow);
  EndLine();

  WriteTextField("Players Name : ", slot.Name.View());
  EndLine();
  WriteTextField("Last Played  : ", slot.LastPlayed.View());
  EndLine();
  WriteNumberField("Highest Score: ", NumberText(slot.HighScore).View(), AfterHighScore);
  EndLine();
  WriteNumberField("Cumulative   : ", NumberText(slot.Cumulative).View(), AfterNumber);
  EndLine();
  WriteNumberField("Times Played : ", NumberText(slot.TimesPlayed).View(), AfterNumber);
  EndLine();
  WriteNumberField("Next Question: ", NumberText(slot.NextQuestion).View(), AfterNumber);
  EndLine();
  WriteNumberField("Average Score: ",
                   NumberText(AverageScore(slot.Cumulative, slot.TimesPlayed)).View(), AfterNumber);
  WriteText(PassOverRow);
  EndLine();

  char counter[40];
  int length =
      std::snprintf(counter, sizeof counter, "Record #%d of %d", CurrentRecord, RecordCount);
  SetForeground(colour::LightMagenta);
  WriteCentred(std::string_view(counter, length));
  WriteText(AfterNumber);
  WriteText(PassOverRow);
  EndLine();

  SetForeground(colour::LightCyan);
  WriteLine(Center(HelpLine1, ScreenWidth).View());
  WriteLine(Center(HelpLine2, ScreenWidth).View());

  // No yes given on an earlier screen may count for what the operator does
  // on this one.
  Confirmed = false;
  MoveCursor(ValueColumn, row::Name);
}

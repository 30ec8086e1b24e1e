// Text editors pad the typed text with spaces to the field's full width and
// upper-case it. Number editors convert it and accept only values that are
// valid and not negative, dropping anything else without a word.
#include "editor/field_editors.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "editor/layout.h"
#include "editor/number_entry.h"
#include "editor/program_state.h"
#include "editor/prompts.h"
#include "userfile/user_table.h"

using namespace console;

namespace {

template <int Width>
void EditText(int row, ShortString<Width> UserSlot::*field) {
  const std::string_view blank = Spaces.substr(0, Width);
  MoveCursor(ValueColumn, row);
  SetForeground(colour::White);
  SetBackground(colour::Blue);
  WriteText(blank);

  MoveCursor(ValueColumn, row);
  ShortString<Width> entry(ReadLineText(Width));
  SkipLine();
  // Unlike the number editors, a text editor neither blanks its field nor
  // restores the colours: the record screen drawn next writes the new text
  // over the field, and what lies past it stays blue until then, as the
  // editor has always looked.
  if (entry.Empty()) return;

  char padded[Width];
  std::string_view typed = entry.View();
  for (int i = 0; i < Width; ++i) padded[i] = i < static_cast<int>(typed.size()) ? typed[i] : ' ';
  entry = UpperCase(ShortString<Width>(std::string_view(padded, Width)));

  AskSaveChange();
  if (Confirmed) {
    UserTable[CurrentRecord].*field = entry;
    Modified = true;
  }
}

// Reads EntryText into a white-on-blue field of blankWidth cells, converts it
// with parse, and on a valid entry and a yes calls store.
void EditNumber(int row, int blankWidth, void (*parse)(), void (*store)(UserSlot&)) {
  Confirmed = false;
  const std::string_view blank = Spaces.substr(0, blankWidth);
  SetForeground(colour::White);
  SetBackground(colour::Blue);
  MoveCursor(ValueColumn, row);
  WriteText(blank);

  MoveCursor(ValueColumn, row);
  EntryText = ReadLineText(EntryCapacity);
  SkipLine();
  SetBackground(colour::Black);

  parse();
  if (Confirmed) AskSaveChange();
  if (Confirmed) {
    store(UserTable[CurrentRecord]);
    Modified = true;
  }
  MoveCursor(ValueColumn, row);
  WriteText(blank);
}

}  // namespace

void EditName() {
  EditText<NameCapacity>(row::Name, &UserSlot::Name);
}

void EditLastPlayed() {
  EditText<DateCapacity>(row::LastPlayed, &UserSlot::LastPlayed);
}

void EditHighScore() {
  EditNumber(row::HighScore, entry_width::HighScore, ParseIntEntry,
             [](UserSlot& s) { s.HighScore = EntryInt; });
}

void EditNextQuestion() {
  EditNumber(row::NextQuestion, entry_width::NextQuestion, ParseIntEntry,
             [](UserSlot& s) { s.NextQuestion = EntryInt; });
}

void EditTimesPlayed() {
  EditNumber(row::TimesPlayed, entry_width::TimesPlayed, ParseIntEntry,
             [](UserSlot& s) { s.TimesPlayed = EntryInt; });
}

void EditCumulative() {
  EditNumber(row::Cumulative, entry_width::Cumulative, ParseLongEntry,
             [](UserSlot& s) { s.Cumulative = EntryLong; });
}

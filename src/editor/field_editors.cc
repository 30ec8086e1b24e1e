// Text editors pad the typed text with spaces to the field's full width and
// upper-case it. Number editors convert it and accept only values that are
// valid and not negative, dropping anything else without a word.
#include "editor/field_editors.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/number_entry.h"
#include "editor/prompts.h"
#include "editor/screen_layout.h"
#include "editor/typed_entry.h"

namespace {

// Throws BreakRequest.
void PaintEntryField(console::Console& console, const FieldDescription& field) {
  console.MoveCursor(ValueColumn, field.Row);
  console.SetForeground(colour::White);
  console.SetBackground(colour::Blue);
  console.WriteText(Spaces.substr(0, field.EntryWidth));
}

// Throws BreakRequest.
void EditText(EditorSession& session, const FieldDescription& field) {
  console::Console& console = session.Console;
  PaintEntryField(console, field);

  console.MoveCursor(ValueColumn, field.Row);
  // Room for the widest text field; each takes up to its own capacity.
  ShortString<NameCapacity> typed(console.ReadLineText(field.Capacity));
  console.SkipLine();
  // Unlike the number editors, a text editor neither blanks its field nor
  // restores the colours: the record screen drawn next writes the new text
  // over the field, and what lies past it stays blue until then, as the
  // editor has always looked.
  std::optional<NameText> entry = TextEntry(field, typed.View());
  if (!entry) return;

  if (AskSaveChange(session)) {
    SetText(session.Table[session.CurrentRecord], field.Id, entry->View());
    session.Table.Modified = true;
  }
}

// Throws BreakRequest.
void EditNumber(EditorSession& session, const FieldDescription& field) {
  console::Console& console = session.Console;
  PaintEntryField(console, field);

  console.MoveCursor(ValueColumn, field.Row);
  // The view lasts until the next line is read, which the question does.
  std::string_view typed = console.ReadLineText(EntryCapacity);
  std::optional<int32_t> value;
  if (field.Kind == FieldKind::Number32)
    value = ParseLongEntry(typed);
  else
    value = ParseIntEntry(typed);
  console.SkipLine();
  console.SetBackground(colour::Black);

  if (value && AskSaveChange(session)) {
    SetNumber(session.Table[session.CurrentRecord], field.Id, *value);
    session.Table.Modified = true;
  }
  // The entry field is blanked whatever came of it, in the colours the
  // prompt may have left.
  console.MoveCursor(ValueColumn, field.Row);
  console.WriteText(Spaces.substr(0, field.EntryWidth));
}

}  // namespace

void EditField(EditorSession& session, const FieldDescription& field) {
  if (field.Kind == FieldKind::Text)
    EditText(session, field);
  else
    EditNumber(session, field);
}

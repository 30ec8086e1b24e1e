// Checking --set's fields and values and --delete's records, and applying
// them. A value comes in the arguments' character set and goes to the
// field editors' rules as the code page bytes a typed line would hold.
#include "editor/field_changes.h"

#include <algorithm>
#include <cstdio>

#include "editor/argument_text.h"
#include "editor/number_entry.h"
#include "editor/option_values.h"
#include "editor/sentences.h"
#include "editor/typed_entry.h"
#include "text/code_page.h"
#include "text/safe_text.h"
#include "text/utf8.h"
#include "transfer/record_import.h"
#include "transfer/record_selection.h"

namespace {

// As much of an outside text as a sentence quotes.
constexpr size_t QuotedCharacters = 40;

std::string Quoted(std::string_view text) {
  return "\"" + text::Excerpt(text, QuotedCharacters) + "\"";
}

std::string CharacterCode(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

// The value as the code page bytes that a typed line would hold; false
// with the reason when it holds a character the line cannot.
bool TypedBytes(const std::string& value, std::string& bytes, std::string& reason) {
  std::u32string characters;
  if (!DecodeArgumentText(value.c_str(), characters)) {
    reason = "the value is not valid in the locale's character set.";
    return false;
  }
  for (char32_t c : characters) {
    // The line editor takes no control code, so neither does --set: nor a
    // picture that stands for one (the code page shows its bytes below 32
    // and 127 as glyphs such as "←" and "⌂").
    if (c < 32 || c == 127) {
      reason = "the value holds a control character (" + CharacterCode(c) +
               "), which the field editors do not take.";
      return false;
    }
    std::string glyph;
    text::AppendUtf8(glyph, c);
    std::optional<uint8_t> byte = text::ByteForGlyph(c);
    if (!byte) {
      reason = "the value holds \"" + glyph + "\" (" + CharacterCode(c) +
               "), which code page 437 does not have.";
      return false;
    }
    if (*byte < 32 || *byte == 127) {
      reason = "the value holds \"" + glyph + "\" (" + CharacterCode(c) +
               "), the code page's picture of a control code, which the field editors do not "
               "take.";
      return false;
    }
    bytes += static_cast<char>(*byte);
  }
  return true;
}

std::string RangeText(FieldKind kind) {
  return kind == FieldKind::Number32 ? "0 to 2147483647" : "0 to 32767";
}

// Reads the value by the field's editor; false with the reason when the
// editor would store nothing.
bool TakeValue(const FieldDescription& field, const std::string& bytes, CheckedChange& change,
               std::string& reason) {
  std::string name(field.ColumnName);
  if (field.Kind == FieldKind::Text) {
    if (bytes.size() > static_cast<size_t>(field.Capacity)) {
      reason = Quoted(bytes) + " is longer than the " + std::to_string(field.Capacity) +
               " characters of " + name + ".";
      return false;
    }
    std::optional<NameText> text = TextEntry(field, bytes);
    if (!text)
      reason = "an empty " + name + " is not stored: its editor stores nothing for an empty entry.";
    if (text) change.Text = *text;
    return text.has_value();
  }
  if (bytes.size() > static_cast<size_t>(EntryCapacity)) {
    reason = Quoted(bytes) + " is longer than the " + std::to_string(EntryCapacity) +
             " characters that the editor takes for a number.";
    return false;
  }
  std::optional<int32_t> number = NumberEntry(field, bytes);
  if (number)
    change.Number = *number;
  else
    reason = Quoted(bytes) + " is not a number from " + RangeText(field.Kind) +
             ", as the editor takes them for " + name + ".";
  return number.has_value();
}

// A record number from 1 up, or all; false with the reason otherwise.
bool TakeRecord(const RecordTarget& target, ChosenRecord& record, std::string& reason) {
  record.All = target.All;
  if (target.All) return true;
  long long number = 0;
  if (!option_values::ParseWholeNumber(target.AsGiven.c_str(), number) || number < 1 ||
      number > MaxUsers) {
    reason = Quoted(target.AsGiven) + " is not a record number (1 to " + std::to_string(MaxUsers) +
             ") or all.";
    return false;
  }
  record.Number = static_cast<int>(number);
  return true;
}

void CheckSet(const FieldChange& given, CheckedChanges& checked, ChangeFaults& faults) {
  const std::string place = "--set=" + text::Excerpt(given.AsGiven, QuotedCharacters) + ": ";
  CheckedChange change;
  std::string reason;
  // Each part is checked, so that one run names every fault of the change.
  bool good = TakeRecord(given.Record, change.Record, reason);
  if (!good) faults.Add(place + reason);
  std::optional<FieldId> field = transfer::FieldNamed(given.FieldName);
  if (!field) {
    faults.Add(place + Quoted(given.FieldName) + " is not one of " + transfer::ColumnNames() + ".");
    return;
  }
  change.Field = *field;
  std::string bytes;
  if (!TypedBytes(given.Value, bytes, reason) || !TakeValue(Field(*field), bytes, change, reason)) {
    faults.Add(place + reason);
    return;
  }
  if (good) checked.Sets.push_back(change);
}

}  // namespace

void ChangeFaults::Add(std::string sentence) {
  if (Named.size() < transfer::MaxNamedFaults)
    Named.push_back(std::move(sentence));
  else
    ++Unnamed;
}

bool CheckedChanges::NamesAll() const {
  return std::any_of(Sets.begin(), Sets.end(), [](const auto& s) { return s.Record.All; }) ||
         std::any_of(Deletions.begin(), Deletions.end(), [](const auto& d) { return d.All; });
}

CheckedChanges CheckChanges(std::span<const FieldChange> sets,
                            std::span<const RecordTarget> deletions, ChangeFaults& faults) {
  CheckedChanges checked;
  for (const FieldChange& given : sets) CheckSet(given, checked, faults);
  for (const RecordTarget& target : deletions) {
    ChosenRecord record;
    std::string reason;
    if (TakeRecord(target, record, reason))
      checked.Deletions.push_back(record);
    else
      faults.Add("--delete=" + text::Excerpt(target.AsGiven, QuotedCharacters) + ": " + reason);
  }
  return checked;
}

void CheckRecordNumbers(const CheckedChanges& changes, int recordCount, const std::string& path,
                        ChangeFaults& faults) {
  std::vector<int> missing;
  for (const CheckedChange& set : changes.Sets)
    if (!set.Record.All && set.Record.Number > recordCount) missing.push_back(set.Record.Number);
  for (const ChosenRecord& deletion : changes.Deletions)
    if (!deletion.All && deletion.Number > recordCount) missing.push_back(deletion.Number);
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  for (int number : missing)
    faults.Add(path + " has no record " + std::to_string(number) + "; it holds " +
               CountInWords(recordCount, "record.", "records."));
}

void ApplyChanges(const CheckedChanges& changes, std::span<const int> chosen, UserTable& table) {
  auto eachRecord = [&](const ChosenRecord& record, auto&& action) {
    if (!record.All) {
      action(table[record.Number]);
      return;
    }
    for (int number : chosen) action(table[number]);
  };
  for (const ChosenRecord& deletion : changes.Deletions)
    eachRecord(deletion, [](UserSlot& slot) { slot.Deleted = 1; });
  for (const CheckedChange& set : changes.Sets)
    eachRecord(set.Record, [&](UserSlot& slot) {
      if (Field(set.Field).Kind == FieldKind::Text)
        SetText(slot, set.Field, set.Text.View());
      else
        SetNumber(slot, set.Field, set.Number);
    });
  table.Modified = true;
}

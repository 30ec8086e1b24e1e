// The change listing's lines.
#include "transfer/change_listing.h"

#include "text/code_page_text.h"

namespace transfer {

namespace {

std::string ValueText(const UserFields& record, const FieldDescription& field) {
  // Numbers return here bare, so a number 980 and a text "980" look different in the listing.
  if (field.Kind != FieldKind::Text) return std::to_string(NumberOf(record, field.Id));
  std::string shown;
  text::AppendLocaleText(shown, TextOf(record, field.Id));
  std::string quoted = "\"";
  // Quotes are doubled after the conversion to the locale's characters, so a text A"B comes out as
  // "A""B" and its end can still be told.
  for (char c : shown) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string RecordPrefix(int number) {
  return "record " + std::to_string(number) + ": ";
}

// A whole record on one line, each value under its column name.
std::string WholeRecordLine(int number, const char* what, const UserFields& record) {
  std::string line = RecordPrefix(number) + what;
  for (const FieldDescription& field : RecordFields)
    line += " " + std::string(field.ColumnName) + "=" + ValueText(record, field);
  return line + "\n";
}

}  // namespace

// Lines follow the order of the span, which is not sorted here; an entry with neither version
// gives none.
std::string ListChanges(std::span<const RecordVersions> records) {
  std::string out;
  for (const RecordVersions& r : records) {
    if (r.Old && !r.New) {
      out += WholeRecordLine(r.Number, "removed", *r.Old);
    } else if (r.New && !r.Old) {
      out += WholeRecordLine(r.Number, "added", *r.New);
    } else if (r.Old && r.New) {
      // Each differing field gets its own line with the record number repeated, so a grep for one
      // record finds all its changes.
      for (const FieldDescription& field : RecordFields)
        if (!SameValue(*r.Old, *r.New, field.Id))
          out += RecordPrefix(r.Number) + std::string(field.ColumnName) + " " +
                 ValueText(*r.Old, field) + " -> " + ValueText(*r.New, field) + "\n";
    }
  }
  return out;
}

// Tests the same cases as ListChanges and must stay in step with it: two changed fields in one
// record add 2 to Values, while a removed record adds 1 to Removed.
ChangeCount CountChanges(std::span<const RecordVersions> records) {
  ChangeCount count;
  for (const RecordVersions& r : records) {
    if (r.Old && !r.New) ++count.Removed;
    if (r.New && !r.Old) ++count.Added;
    if (r.Old && r.New)
      for (const FieldDescription& field : RecordFields)
        if (!SameValue(*r.Old, *r.New, field.Id)) ++count.Values;
  }
  return count;
}

}  // namespace transfer

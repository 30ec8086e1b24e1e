// The listing: one row a record, in columns as wide as their widest cell.
#include "transfer/record_list.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "text/code_page_text.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

// The record's number, its six fields and the average score.
constexpr int Columns = static_cast<int>(RecordFields.size()) + 2;
constexpr std::string_view Gap = "  ";

// Text and Width are kept apart because a glyph can take several bytes in the locale's character
// set: a one-byte é of the record becomes two bytes in UTF-8 but fills one column.
struct ListCell {
  std::string Text;
  int Width = 0;  // in screen columns: one a code page glyph
};

ListCell NumberCell(long long value) {
  std::string text = std::to_string(value);
  // Measured before the move below, which may leave text empty; -120 gives 4.
  int width = static_cast<int>(text.size());
  return {std::move(text), width};
}

ListCell TextCell(std::string_view bytes) {
  ListCell cell;
  text::AppendLocaleText(cell.Text, bytes);
  // Taken from the record's bytes, not from the converted text, whose length depends on the
  // locale.
  cell.Width = static_cast<int>(bytes.size());
  return cell;
}

// Counts a byte as a column, which holds for plain ASCII headings.
ListCell HeadingCell(std::string_view heading) {
  return {std::string(heading), static_cast<int>(heading.size())};
}

// Texts line up on the left, numbers on the right.
bool AlignsLeft(int column) {
  // Column 0 is the record number and the last one the average, neither of them in RecordFields.
  // The bounds are tested first so that column - 1 stays a valid index.
  return column >= 1 && column <= static_cast<int>(RecordFields.size()) &&
         RecordFields[column - 1].Kind == FieldKind::Text;
}

}  // namespace

std::string ListRecords(std::span<const UserFields> records) {
  std::vector<NumberedRecord> numbered;
  numbered.reserve(records.size());
  // Position gives the number here; a selection passes its own to the other overload.
  for (size_t i = 0; i < records.size(); ++i)
    numbered.push_back({static_cast<int>(i) + 1, records[i]});
  return ListRecords(numbered);
}

// Builds all the cells first and writes afterwards, since no line can be padded before the widest
// cell of each column is known.
std::string ListRecords(std::span<const NumberedRecord> records) {
  std::vector<std::array<ListCell, Columns>> rows;
  rows.reserve(records.size() + 1);
  std::array<ListCell, Columns> heading;
  heading.front() = HeadingCell(ListRecordHeading);
  for (size_t f = 0; f < RecordFields.size(); ++f)
    heading[f + 1] = HeadingCell(RecordFields[f].ListHeading);
  heading.back() = HeadingCell(ListAverageHeading);
  // The heading goes in as an ordinary row, so it is measured and padded like the others.
  rows.push_back(heading);
  for (size_t i = 0; i < records.size(); ++i) {
    const UserFields& r = records[i].Fields;
    std::array<ListCell, Columns> row;
    row.front() = NumberCell(records[i].Number);
    for (size_t f = 0; f < RecordFields.size(); ++f) {
      const FieldDescription& field = RecordFields[f];
      row[f + 1] = field.Kind == FieldKind::Text ? TextCell(TextOf(r, field.Id))
                                                 : NumberCell(NumberOf(r, field.Id));
    }
    row.back() = NumberCell(AverageScore(r.Cumulative, r.TimesPlayed));
    rows.push_back(std::move(row));
  }

  // Each row counts towards the maximum, so the subtraction for the padding below cannot go
  // negative and wrap to a huge size.
  std::array<int, Columns> width{};
  for (const auto& row : rows)
    for (int c = 0; c < Columns; ++c) width[c] = std::max(width[c], row[c].Width);

  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (int c = 0; c < Columns; ++c) {
      if (c > 0) line += Gap;
      std::string padding(static_cast<size_t>(width[c] - row[c].Width), ' ');
      if (AlignsLeft(c)) {
        line += row[c].Text + padding;
      } else {
        line += padding + row[c].Text;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

}  // namespace transfer

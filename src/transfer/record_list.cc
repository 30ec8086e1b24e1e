#include "transfer/record_list.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "text/code_page_text.h"

namespace transfer {

namespace {

constexpr int Columns = 8;
constexpr std::array<std::string_view, Columns> Headings = {
    "Record", "Name", "Date", "High", "Cumulative", "Plays", "Question", "Average"};
// Texts line up on the left, numbers on the right.
constexpr std::array<bool, Columns> AlignLeft = {false, true,  true,  false,
                                                 false, false, false, false};
constexpr std::string_view Gap = "  ";

struct ListCell {
  std::string Text;
  int Width = 0;  // in screen columns: one a code page glyph
};

ListCell NumberCell(long long value) {
  std::string text = std::to_string(value);
  int width = static_cast<int>(text.size());
  return {std::move(text), width};
}

ListCell TextCell(std::string_view bytes) {
  ListCell cell;
  text::AppendLocaleText(cell.Text, bytes);
  cell.Width = static_cast<int>(bytes.size());
  return cell;
}

}  // namespace

std::string ListRecords(std::span<const UserFields> records) {
  std::vector<std::array<ListCell, Columns>> rows;
  rows.reserve(records.size() + 1);
  std::array<ListCell, Columns> heading;
  for (int c = 0; c < Columns; ++c)
    heading[c] = {std::string(Headings[c]), static_cast<int>(Headings[c].size())};
  rows.push_back(heading);
  for (size_t i = 0; i < records.size(); ++i) {
    const UserFields& r = records[i];
    rows.push_back({NumberCell(static_cast<long long>(i) + 1), TextCell(r.Name.View()),
                    TextCell(r.LastPlayed.View()), NumberCell(r.HighScore),
                    NumberCell(r.Cumulative), NumberCell(r.TimesPlayed), NumberCell(r.NextQuestion),
                    NumberCell(AverageScore(r.Cumulative, r.TimesPlayed))});
  }

  std::array<int, Columns> width{};
  for (const auto& row : rows)
    for (int c = 0; c < Columns; ++c) width[c] = std::max(width[c], row[c].Width);

  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (int c = 0; c < Columns; ++c) {
      if (c > 0) line += Gap;
      std::string padding(static_cast<size_t>(width[c] - row[c].Width), ' ');
      if (AlignLeft[c]) {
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

// The Windows console's presenter diff: which runs of cells are written for
// a changed screen, and what console characters they carry.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/console_runs_windows.h"

using namespace console;

namespace {

// Compares two screens and checks which stretches of cells are reported as changed, then how one
// stretch becomes console characters. The diff tests edit a few cells of a model screen, collect
// the runs found against the shown screen, and compare their text form, so that a failure prints
// readable positions. Runs gives the diff a fixed array of MostRuns entries and keeps the first
// count of them, the part that was filled.
std::vector<CellRun> Runs(const Screen& shown, const Screen& model, int rows, bool everything) {
  std::array<CellRun, MostRuns> runs{};
  size_t count = ChangedRuns(shown, model, rows, everything, runs);
  return std::vector<CellRun>(runs.begin(), runs.begin() + static_cast<long>(count));
}

// Puts the row before the columns, both counted from 1: columns 5 to 7 of row 3 give "(3:5-7)",
// and no runs give an empty string.
std::string Text(const std::vector<CellRun>& runs) {
  std::string text;
  for (const CellRun& r : runs)
    text += "(" + std::to_string(r.Row) + ":" + std::to_string(r.First) + "-" +
            std::to_string(r.Last) + ")";
  return text;
}

TEST(ConsoleRuns, OnlyTheChangedCellsAreWritten) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // (column, row)
    std::string runs;
  } cases[] = {
      {"nothing changed", {}, ""},
      {"one cell", {{5, 3}}, "(3:5-5)"},
      {"neighbours make one run", {{5, 3}, {6, 3}, {7, 3}}, "(3:5-7)"},
      {"a gap makes two", {{5, 3}, {7, 3}}, "(3:5-5)(3:7-7)"},
      {"the row's ends", {{1, 1}, {80, 1}}, "(1:1-1)(1:80-80)"},
      {"a run to the row's end", {{79, 2}, {80, 2}}, "(2:79-80)"},
      {"rows in order", {{10, 20}, {3, 2}}, "(2:3-3)(20:10-10)"},
      {"the last row", {{40, 25}}, "(25:40-40)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen shown, model;
    // The pairs and At take the column first, while the expected text has the row first: {5, 3} is
    // found again as "(3:5-5)".
    for (auto [column, row] : c.changed) model.At(column, row).Char = 'x';
    EXPECT_EQ(Text(Runs(shown, model, ScreenRows, false)), c.runs);
  }
}

TEST(ConsoleRuns, AColourChangeIsAChange) {
  Screen shown, model;
  // The character stays as it was, so only a comparison that includes the attribute finds this
  // cell.
  model.At(12, 4).Attribute = 0x1F;
  EXPECT_EQ(Text(Runs(shown, model, ScreenRows, false)), "(4:12-12)");
}

TEST(ConsoleRuns, RowsBelowTheWindowAreLeftOut) {
  Screen shown, model;
  model.At(1, 22).Char = 'a';
  model.At(1, 23).Char = 'b';
  model.At(1, 25).Char = 'c';
  EXPECT_EQ(Text(Runs(shown, model, 22, false)), "(22:1-1)");
  // A window taller than the screen adds no rows: 40 gives the same three runs as the full screen
  // would.
  EXPECT_EQ(Text(Runs(shown, model, 40, false)), "(22:1-1)(23:1-1)(25:1-1)");
}

TEST(ConsoleRuns, EverythingIsEveryRowTheWindowHas) {
  Screen same;
  // Both sides are the same screen, so these runs can come only from the flag.
  std::vector<CellRun> all = Runs(same, same, 24, true);
  ASSERT_EQ(all.size(), 24u);
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(all[static_cast<size_t>(row - 1)], (CellRun{row, 1, ScreenColumns}));
  EXPECT_EQ(Runs(same, same, 30, true).size(), static_cast<size_t>(ScreenRows));
}

TEST(ConsoleRuns, EveryOtherCellChangedFitsTheRunsRoom) {
  Screen shown, model;
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; column += 2) model.At(column, row).Char = 'x';
  // Alternate cells are the worst case: no two changed cells touch, so none merge, and the count
  // must reach the array's size exactly without passing it.
  EXPECT_EQ(Runs(shown, model, ScreenRows, false).size(), MostRuns);
}

TEST(ConsoleRuns, CharactersAreTheGlyphsAndTheAttributeBytes) {
  Screen model;
  const struct {
    uint8_t byte;
    uint8_t attribute;
    WCHAR glyph;
  } cells[] = {
      {'A', 0x07, L'A'},    {0x01, 0x1F, 0x263A}, {0x82, 0x0A, 0x00E9},
      {0xB0, 0x8F, 0x2591}, {0xDB, 0x70, 0x2588}, {0x7F, 0x0E, 0x2302},
  };
  int column = 30;
  for (const auto& c : cells) model.At(column++, 9) = Cell{c.byte, c.attribute};
  std::array<CHAR_INFO, ScreenColumns> characters{};
  // Row 9, columns 30 to 35, are the six cells just set. The output is indexed from the run's
  // start, so column 30 lands in characters[0].
  RunCharacters(model, CellRun{9, 30, 35}, characters);
  for (size_t i = 0; i < std::size(cells); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(characters[i].Char.UnicodeChar, cells[i].glyph);
    EXPECT_EQ(characters[i].Attributes, cells[i].attribute);
  }
}

}  // namespace

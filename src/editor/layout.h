// Colours and screen positions of the editor, by console colour number and
// 1-based (column, row).
#pragma once

#include <string_view>

namespace colour {
constexpr int Black = 0;
constexpr int Blue = 1;           // entry fields
constexpr int LightGreen = 10;    // labels
constexpr int LightCyan = 11;     // help lines
constexpr int LightRed = 12;      // title
constexpr int LightMagenta = 13;  // record counter
constexpr int Yellow = 14;        // the deleted marker and the save question
constexpr int White = 15;         // values, other questions, typed entries
}  // namespace colour

constexpr int ScreenWidth = 80;

// Enough spaces for the widest field and blanking run: a whole row.
constexpr std::string_view Spaces =
    "                                                                                ";
constexpr int ValueColumn = 16;  // first cell after every 15-character label
constexpr int PromptRow = 22;

namespace row {
constexpr int Title = 1;
constexpr int DeletedMarker = 2;
constexpr int Name = 4;
constexpr int LastPlayed = 5;
constexpr int HighScore = 6;
constexpr int Cumulative = 7;
constexpr int TimesPlayed = 8;
constexpr int NextQuestion = 9;
constexpr int AverageScore = 10;
}  // namespace row

// Entry fields of the number editors, in cells. The final blank covers only
// these cells, so characters typed beyond a field stay on screen until
// something else is drawn over them, as the editor has always behaved.
namespace entry_width {
constexpr int HighScore = 12;
constexpr int NextQuestion = 10;
constexpr int TimesPlayed = 10;
constexpr int Cumulative = 12;
}  // namespace entry_width


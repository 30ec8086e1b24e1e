// Colours and the places on screen that belong to no one field, by console
// colour number and 1-based (column, row). The fields' own rows and widths
// are in the record fields table.
#pragma once

#include <string_view>

#include "console/screen.h"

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

// Enough spaces for the widest field and blanking run: a whole row.
constexpr std::string_view Spaces =
    "                                                                                ";
static_assert(Spaces.size() == console::ScreenColumns);
constexpr int ValueColumn = 16;  // first cell after every 15-character label
constexpr int PromptRow = 22;

namespace row {
constexpr int Title = 1;
constexpr int DeletedMarker = 2;
constexpr int AverageScore = 10;
}  // namespace row

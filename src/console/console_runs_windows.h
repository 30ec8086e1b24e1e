// What the Windows console is sent to show the screen model: the runs of
// cells that differ from what it shows, each as a row of console
// characters for one WriteConsoleOutputW. Pure functions of the model and
// of what was last presented, so that the diff is tested without a console.
// Rows and columns are 1-based, as in the screen model.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "console/screen.h"

namespace console {

// Cells First to Last (inclusive) of one row.
struct CellRun {
  int Row = 0;
  int First = 0;
  int Last = 0;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// At most every other cell of every row changes alone.
constexpr size_t MostRuns = ScreenRows * ((ScreenColumns + 1) / 2);

// The runs of cells in rows 1 to rows (at most the model's 25) where model
// differs from shown, or the whole of each row when everything is to be
// drawn; in order, row by row. Returns how many it wrote to runs, which
// has room for MostRuns.
size_t ChangedRuns(const Screen& shown, const Screen& model, int rows, bool everything,
                   std::span<CellRun, MostRuns> runs);

// The run's cells as console characters: the glyph of each byte in code
// page 437, and the attribute byte as the console's attribute (the PC's
// blink bit is the console's bright background).
void RunCharacters(const Screen& model, const CellRun& run,
                   std::span<CHAR_INFO, ScreenColumns> characters);

}  // namespace console

// The diff of the screen model against what the console shows.
#include "console/console_runs_windows.h"

#include "text/code_page.h"

namespace console {

size_t ChangedRuns(const Screen& shown, const Screen& model, int rows, bool everything,
                   std::span<CellRun, MostRuns> runs) {
  size_t count = 0;
  if (rows > ScreenRows) rows = ScreenRows;
  for (int row = 1; row <= rows; ++row) {
    if (everything) {
      runs[count++] = {row, 1, ScreenColumns};
      continue;
    }
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (model.At(column, row) == shown.At(column, row)) continue;
      int last = column;
      while (last < ScreenColumns && !(model.At(last + 1, row) == shown.At(last + 1, row))) ++last;
      runs[count++] = {row, column, last};
      column = last;
    }
  }
  return count;
}

void RunCharacters(const Screen& model, const CellRun& run,
                   std::span<CHAR_INFO, ScreenColumns> characters) {
  for (int column = run.First; column <= run.Last; ++column) {
    const Cell& cell = model.At(column, run.Row);
    CHAR_INFO& c = characters[static_cast<size_t>(column - run.First)];
    // Every glyph of the code page is in the Basic Multilingual Plane.
    c.Char.UnicodeChar = static_cast<WCHAR>(text::GlyphForByte(cell.Char));
    c.Attributes = cell.Attribute;
  }
}

}  // namespace console

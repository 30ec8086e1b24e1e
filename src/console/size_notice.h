// The notice that stands in for the screen while the window is too small
// for the editor: when a window counts as too small, the sentences it
// shows, and how they are laid out in the window's rows. Pure functions of
// the window's size; each terminal draws the pieces in its own way, through
// a NoticeWriter of its own (terminal_output.cc,
// terminal_drawing_windows.cc). Rows are 1-based.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen.h"

namespace console {

constexpr int MinimumColumns = ScreenColumns;
constexpr int MinimumRows = 22;  // the editor draws on rows 1 to 22

constexpr bool TooSmallWindow(int columns, int rows) {
  return columns < MinimumColumns || rows < MinimumRows;
}

// What the notice asks for, with the window's size in it.
struct SizeRequest {
  char Text[200];
  size_t Length = 0;
  std::string_view View() const { return {Text, Length}; }
};
SizeRequest SizeRequestFor(int columns, int rows);

// The way out that the notice offers.
constexpr std::string_view SizeNoticeWayOut =
    "Esc leaves if nothing was changed; Ctrl-C stops without saving.";

// Where a laid-out notice goes: StartRow before the first piece of each
// row, then the row's pieces in order, each right after the one before. The
// rows come in increasing order.
class NoticeWriter {
 public:
  virtual void StartRow(int row) = 0;
  virtual void Put(std::string_view bytes) = 0;

 protected:
  ~NoticeWriter() = default;
};

// Lays the request and the way out from the top left of a window of the
// given size, one after the other, rows broken between words (a word longer
// than a row is cut). Where the rows cannot hold both, the way out comes
// first, on rows of its own, and the request follows as far as the rows go.
// With lastCellScrolls, the bottom right cell is left free.
void LayOutNotice(int columns, int rows, bool lastCellScrolls, std::string_view request,
                  std::string_view wayOut, NoticeWriter& writer);

}  // namespace console

// The small-window notice's sentences and layout.
#include "console/size_notice.h"

#include <cstdio>

namespace console {

namespace {

// Lays words out from the top left, breaking rows between words; a word
// longer than a row is cut at the row's end. Where the rows run out the rest
// is left off. Without a writer it only finds out whether all fits.
struct NoticeFlow {
  int Columns;
  int Rows;
  bool LastCellScrolls;
  NoticeWriter* Writer;  // null: only measure
  int Row = 0;           // 0 until the first word
  size_t Used = 0;
  bool RanOut = false;

  size_t Room(int row) const {
    size_t room = Columns > 0 ? static_cast<size_t>(Columns) : 0;
    if (row == Rows && LastCellScrolls && room > 0) --room;
    return room;
  }

  // What follows starts a new row.
  void EndRow() { Used = Room(Row); }

  bool NewRow() {
    if (Row >= Rows || Room(Row + 1) == 0) return !(RanOut = true);
    ++Row;
    Used = 0;
    if (Writer != nullptr) Writer->StartRow(Row);
    return true;
  }

  void Put(std::string_view bytes) {
    if (Writer != nullptr) Writer->Put(bytes);
    Used += bytes.size();
  }

  void Place(std::string_view text) {
    for (;;) {
      size_t start = text.find_first_not_of(' ');
      if (start == std::string_view::npos || RanOut) return;
      text.remove_prefix(start);
      std::string_view word = text.substr(0, text.find(' '));
      text.remove_prefix(word.size());
      if (Row > 0 && Used > 0 && Used + 1 + word.size() <= Room(Row)) {
        Put(" ");
        Put(word);
        continue;
      }
      while (!word.empty()) {
        if (!NewRow()) return;
        size_t part = word.size() < Room(Row) ? word.size() : Room(Row);
        Put(word.substr(0, part));
        word.remove_prefix(part);
      }
    }
  }
};

}  // namespace

SizeRequest SizeRequestFor(int columns, int rows) {
  SizeRequest request;
  int length = std::snprintf(request.Text, sizeof request.Text,
                             "Please make this window at least %d columns wide and %d rows high "
                             "(it is %d x %d).",
                             MinimumColumns, MinimumRows, columns, rows);
  request.Length = length < 0 ? 0 : static_cast<size_t>(length);
  if (request.Length >= sizeof request.Text) request.Length = sizeof request.Text - 1;
  return request;
}

void LayOutNotice(int columns, int rows, bool lastCellScrolls, std::string_view request,
                  std::string_view wayOut, NoticeWriter& writer) {
  NoticeFlow measure{columns, rows, lastCellScrolls, nullptr};
  measure.Place(request);
  measure.Place(wayOut);
  NoticeFlow draw{columns, rows, lastCellScrolls, &writer};
  if (!measure.RanOut) {
    draw.Place(request);
    draw.Place(wayOut);
  } else {
    // The way out matters more than the size asked for: it goes first, and
    // the request has what rows are left.
    draw.Place(wayOut);
    draw.EndRow();
    draw.Place(request);
  }
}

}  // namespace console

// The Windows terminal's drawing: the screen model drawn into the editor's
// own screen buffer, one WriteConsoleOutputW for each run of cells that
// changed since the last update (console_runs_windows.cc), and the
// small-window notice (console/size_notice.h) in its place while the window
// is too small.
#include <iterator>
#include <string_view>

#include "console/size_notice.h"
#include "console/terminal_windows.h"

namespace console {

namespace {

COORD Position(int column, int row) {
  return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

// The notice's pieces written into the buffer, each where the last ended.
class NoticePen final : public NoticeWriter {
 public:
  explicit NoticePen(HANDLE buffer) : buffer_(buffer) {}

  void StartRow(int row) override { at_ = Position(1, row); }

  // The notice's text is ASCII: each byte is its own UTF-16 unit.
  void Put(std::string_view bytes) override {
    WCHAR wide[256];
    while (!bytes.empty()) {
      size_t n = bytes.size() < std::size(wide) ? bytes.size() : std::size(wide);
      for (size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
      DWORD written = 0;
      WriteConsoleOutputCharacterW(buffer_, wide, static_cast<DWORD>(n), at_, &written);
      at_.X = static_cast<SHORT>(at_.X + n);
      bytes.remove_prefix(n);
    }
  }

 private:
  HANDLE buffer_;
  COORD at_ = Position(1, 1);
};

}  // namespace

// ---- The small-window notice

// The notice in the shell's colours, from the top left; writing into the
// buffer never scrolls it, so the bottom right cell may be used too.
void WindowsTerminal::ShowSizeNotice() {
  ClearBuffer(shellAttributes_);
  NoticePen pen(Drawn());
  LayOutNotice(columns_, rows_, false, SizeRequestFor(columns_, rows_).View(), SizeNoticeWayOut,
               pen);
  shownValid_ = false;
  noticeShown_ = true;
}

// ---- The screen model

void WindowsTerminal::ClearBuffer(WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Drawn(), &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(Drawn(), L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(Drawn(), attribute, cells, COORD{0, 0}, &written);
}

// The changed runs of the model's rows that the window has, the bell if it
// rang since, and the cursor where the model has it. On a full redraw the
// cells outside the model's area are blank on black.
void WindowsTerminal::DrawUpdate(const Screen& screen) {
  bool everything = !shownValid_;
  if (everything) ClearBuffer(0x00);
  size_t count = ChangedRuns(shown_, screen, rows_, everything, runs_);
  for (size_t i = 0; i < count; ++i) {
    const CellRun& run = runs_[i];
    RunCharacters(screen, run, characters_);
    SHORT width = static_cast<SHORT>(run.Last - run.First + 1);
    SMALL_RECT region{static_cast<SHORT>(run.First - 1), static_cast<SHORT>(run.Row - 1),
                      static_cast<SHORT>(run.Last - 1), static_cast<SHORT>(run.Row - 1)};
    WriteConsoleOutputW(Drawn(), characters_, COORD{width, 1}, COORD{0, 0}, &region);
    for (int column = run.First; column <= run.Last; ++column)
      shown_.At(column, run.Row) = screen.At(column, run.Row);
  }
  shownValid_ = true;
  if (screen.Bells != bellsRung_) {
    DWORD written = 0;
    WriteConsoleW(Drawn(), L"\a", 1, &written, nullptr);
    bellsRung_ = screen.Bells;
  }
  PlaceCursor(screen);
}

// A cursor below the window's last row is hidden rather than left where it
// was.
void WindowsTerminal::PlaceCursor(const Screen& screen) {
  bool visible = screen.CursorRow <= rows_;
  if (visible) SetConsoleCursorPosition(Drawn(), Position(screen.CursorColumn, screen.CursorRow));
  if (visible == cursorVisible_) return;
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(Drawn(), &cursor)) return;
  cursor.bVisible = visible;
  SetConsoleCursorInfo(Drawn(), &cursor);
  cursorVisible_ = visible;
}

}  // namespace console

// The Windows terminal on a real console: what Present leaves in the active
// screen buffer, read back cell by cell; the keys the console delivers as
// input events, as the console hands them on; the modes and the buffer put
// back by Close. Under the cross-build the program runs in a terminal that
// in-terminal makes, where Wine gives it a console.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/system_terminal.h"
#include "text/code_page.h"

using namespace console;

namespace {

HANDLE Input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

// The screen buffer the console shows now.
struct ActiveBuffer {
  HANDLE Handle;
  ActiveBuffer()
      : Handle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr)) {}
  ~ActiveBuffer() { CloseHandle(Handle); }
  std::vector<CHAR_INFO> Row(int row) const {
    std::vector<CHAR_INFO> cells(ScreenColumns);
    SMALL_RECT region{0, static_cast<SHORT>(row - 1), ScreenColumns - 1,
                      static_cast<SHORT>(row - 1)};
    EXPECT_TRUE(
        ReadConsoleOutputW(Handle, cells.data(), COORD{ScreenColumns, 1}, COORD{0, 0}, &region));
    return cells;
  }
};

int WindowRows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Bottom - info.srWindow.Top + 1;
}

// The cells of the model's row that differ from the active buffer's, as
// text for a failure.
std::string Differences(const Screen& model, int row) {
  std::string found;
  std::vector<CHAR_INFO> cells = ActiveBuffer().Row(row);
  for (int column = 1; column <= ScreenColumns; ++column) {
    const Cell& want = model.At(column, row);
    const CHAR_INFO& got = cells[static_cast<size_t>(column - 1)];
    if (got.Char.UnicodeChar != text::GlyphForByte(want.Char) || got.Attributes != want.Attribute)
      found += " (" + std::to_string(column) + "," + std::to_string(row) + ")";
  }
  return found;
}

void Type(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(
      WriteConsoleInputW(Input(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

INPUT_RECORD KeyEvent(WORD virtualKey, wchar_t character, bool down = true, WORD repeats = 1,
                      DWORD state = 0) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = repeats;
  r.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  r.Event.KeyEvent.uChar.UnicodeChar = character;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

class TerminalWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(Input(), &mode)) << "the test needs a console";
    // The test's own output goes to a file or pipe; the terminal is given
    // the console's as its standard output.
    static HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    FlushConsoleInputBuffer(Input());
    ASSERT_EQ(console.OpenConsole(), nullptr);
  }
  StopFlag stop{0};
  std::unique_ptr<Terminal> terminal = MakeSystemTerminal(stop);
  Console console{*terminal, stop};
};

TEST_F(TerminalWindowsTest, TheBufferShowsTheModelCellForCellAndOnlyTheChangesAfter) {
  ASSERT_GE(WindowRows(), 22);
  console.SetBackground(1);
  console.SetForeground(14);
  console.MoveCursor(3, 2);
  console.WriteText("\x01 Caf\x82 \xB0\xDB");
  console.SetForeground(15);
  console.MoveCursor(70, 22);
  console.WriteText("end");
  console.ShowScreen();
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(Differences(console.CurrentScreen(), row), "");
  // Another program's write into the editor's buffer stays where no cell
  // changed: only the changed runs are written again.
  ActiveBuffer active;
  DWORD written = 0;
  WriteConsoleOutputCharacterW(active.Handle, L"#", 1, COORD{0, 9}, &written);
  console.MoveCursor(4, 2);
  console.WriteText("X");
  console.ShowScreen();
  EXPECT_EQ(Differences(console.CurrentScreen(), 2), "");
  EXPECT_EQ(active.Row(10)[0].Char.UnicodeChar, L'#');
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(active.Handle, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 4);  // after the X, 0-based
  EXPECT_EQ(info.dwCursorPosition.Y, 1);
}

TEST_F(TerminalWindowsTest, CloseGivesBackTheShellsBufferAndInputMode) {
  DWORD shellMode = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &shellMode));
  ActiveBuffer before;
  DWORD written = 0;
  WriteConsoleOutputCharacterW(before.Handle, L"shell", 5, COORD{0, 0}, &written);
  console.WriteText("editor");
  console.ShowScreen();
  EXPECT_EQ(ActiveBuffer().Row(1)[0].Char.UnicodeChar, L'e');
  DWORD editorMode = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &editorMode));
  EXPECT_EQ(editorMode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
  EXPECT_NE(editorMode & ENABLE_WINDOW_INPUT, 0u);
  console.CloseConsole();
  EXPECT_EQ(ActiveBuffer().Row(1)[0].Char.UnicodeChar, L's');
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &after));
  EXPECT_EQ(after, shellMode);
}

TEST_F(TerminalWindowsTest, KeyEventsComeAsPcKeys) {
  Type({
      KeyEvent(VK_SHIFT, 0, true, 1, SHIFT_PRESSED),
      KeyEvent(VK_F1, 0, true, 1, SHIFT_PRESSED),
      KeyEvent(VK_SHIFT, 0, false),
      KeyEvent('A', L'a', true, 3),
      KeyEvent('A', L'a', false),
      KeyEvent(VK_ESCAPE, 0),
      KeyEvent('E', 0x00E9),
  });
  std::vector<int> keys;
  for (int i = 0; i < 7; ++i) keys.push_back(console.GetKey());
  EXPECT_EQ(keys, (std::vector<int>{0, 84, 'a', 'a', 'a', 27, 0x82}));
  // The releases and Shift alone are nothing.
  std::vector<int> more;
  while (console.KeyWaiting()) more.push_back(console.GetKey());
  EXPECT_EQ(more, std::vector<int>{});
}

// Keys before the event go up first; the redraw comes before the keys
// behind it, so that they count for the new screen.
TEST_F(TerminalWindowsTest, AWindowSizeEventAsksForARedrawBeforeTheKeysBehindIt) {
  console.ShowScreen();
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  resize.Event.WindowBufferSizeEvent.dwSize = COORD{ScreenColumns, ScreenRows};
  Type({KeyEvent('A', L'a'), resize, KeyEvent('B', L'b')});
  KeyQueue keys;
  EXPECT_EQ(terminal->ReadInput(keys, false), InputEvent::Keys);
  EXPECT_EQ(terminal->ReadInput(keys, false), InputEvent::Redraw);
  terminal->Present(console.CurrentScreen());
  EXPECT_EQ(terminal->ReadInput(keys, false), InputEvent::Keys);
  std::vector<int> got;
  while (!keys.Empty()) got.push_back(keys.Pop());
  EXPECT_EQ(got, (std::vector<int>{'a', 'b'}));
}

// Last, since it sets the program-wide break flag. The key comes while the
// console sleeps in its wait, which it must wake.
TEST_F(TerminalWindowsTest, CtrlCTypedDuringTheWaitBreaks) {
  std::thread typist([] {
    Sleep(200);
    Type({KeyEvent('C', 3, true, 1, LEFT_CTRL_PRESSED)});
  });
  EXPECT_THROW(console.GetKey(), BreakRequest);
  typist.join();
}

}  // namespace

// Runs the real editor in-process on a real QUIZMAR.USR in a temporary folder,
// with keys from a script and the screen read back from the console's model.
// Each run gets a fresh console, user file, table and session, as a start of
// the program does; the script and the last run's state stay for the test to
// look at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "editor/editor_session.h"
#include "editor/run_end.h"
#include "support/faulty_file_calls.h"
#include "support/record_bytes.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

class EditorTest : public ::testing::Test {
 protected:
  // Writes the user file the editor will load.
  void GivenPlayers(const std::vector<TestRecord>& players);

  // Runs the editor until the script is used up (false) or the editor
  // ends by itself (true; Ended() says how).
  bool RunEditorOnScript();
  // Runs the editor and expects it to take every key and run every check of
  // the script.
  void RunWholeScript();
  const RunEnd& Ended() const { return ended_; }

  // The script, in the order it is typed (ScriptedTerminal's).
  void ScriptKeys(std::string_view bytes) { terminal_.Keys(bytes); }
  void ScriptExtended(uint8_t scanCode) { terminal_.Extended(scanCode); }
  void ScriptBreak() { terminal_.Break(); }
  void ScriptLeaveUnderNotice() { terminal_.LeaveUnderNotice(); }
  void ScriptCheck(std::function<void()> check) { terminal_.Check(std::move(check)); }
  void ClearScript() { terminal_.Clear(); }
  bool ScriptDone() const { return terminal_.Done(); }

  // The terminal the console drives, for what the console did with it.
  ScriptedTerminal& Terminal() { return terminal_; }

  // What the last run works on, or worked on.
  EditorSession& Session() { return *session_; }
  UserTable& Table() { return *table_; }
  const console::Screen& Screen() const { return console_->CurrentScreen(); }

  std::string ScreenRow(int row) const { return ::ScreenRow(Screen(), row); }
  std::string ScreenDump() const { return ::ScreenDump(Screen()); }
  uint8_t ScreenAttribute(int column, int row) const {
    return ::ScreenAttribute(Screen(), column, row);
  }

  // Asserts a whole row of the screen, written as the screen dump shows it:
  // the 80 columns between "|" marks.
  void ExpectRow(int row, const std::string& expected);
  // Asserts the first columns of a row, from column 1 on.
  void ExpectRowStartsWith(int row, const std::string& prefix);

  // The fields of a slot of the user table, as DescribeFields writes them.
  std::string DescribeSlot(int slot);

  // Attribute byte expected over columns from to to of a row.
  void ExpectColours(int row, int from, int to, uint8_t attribute);

  TempFolder folder;

 private:
  ScriptedTerminal terminal_;
  // The stop flag that main would hand the console and the user file; each
  // run starts with it clear.
  StopFlag stop_{0};
  std::unique_ptr<console::Console> console_ = std::make_unique<console::Console>(terminal_, stop_);
  // Its waits take no time.
  std::unique_ptr<UserFile> file_ =
      std::make_unique<UserFile>(UserFileName, false, &stop_, InstantPauseFileCalls());
  std::unique_ptr<UserTable> table_ = std::make_unique<UserTable>();
  std::unique_ptr<EditorSession> session_ =
      std::make_unique<EditorSession>(*console_, *file_, *table_);
  RunEnd ended_;
};

// An empty row in ExpectRow's notation.
inline const std::string BlankRow = "|" + std::string(80, ' ') + "|";

// Attribute byte of a foreground on a background.
constexpr uint8_t Colours(int fg, int bg) {
  return static_cast<uint8_t>(bg << 4 | fg);
}

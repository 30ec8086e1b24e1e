// How a run of the editor ends, seen in-process: the end travels up to the
// caller with the terminal already given back, and nothing below the
// program's entry exits.
#include <filesystem>
#include <functional>

#include "editor/exit_status.h"
#include "support/editor_fixture.h"
#include "support/players.h"
#include "userfile/error_numbers.h"

namespace {

class RunEndTest : public EditorTest {};

TEST_F(RunEndTest, AFailedLoadEndsWithItsErrorAndTheTerminalGivenBack) {
  const struct {
    const char* what;
    std::vector<unsigned char> file;  // empty: no file at all
    int errorNumber;
  } cases[] = {
      {"no file", {}, error_number::FileNotFound},
      {"44 bytes", std::vector<unsigned char>(44, 'x'), error_number::ShortRead},
      {"501 records", FileBytes(std::vector<TestRecord>(501, Ann)), error_number::TooManyRecords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(UserFileName);
    if (!c.file.empty()) WriteBytes(UserFileName, c.file);
    ClearScript();
    ASSERT_TRUE(RunEditorOnScript());
    EXPECT_EQ(Ended().Kind, RunEnd::How::RuntimeError);
    EXPECT_EQ(Ended().Failure.ErrorNumber, c.errorNumber);
    EXPECT_FALSE(Ended().Failure.Detail.empty());
    EXPECT_FALSE(Terminal().IsOpen());
    EXPECT_EQ(Terminal().Opens(), Terminal().Closes());
    // Nothing was drawn: the screen is first shown once the file has loaded.
    EXPECT_EQ(Terminal().Presents(), 0);
  }
}

TEST_F(RunEndTest, ATerminalThatCannotBeTakenEndsWithStatus1BeforeTheLoad) {
  GivenPlayers({Ann});
  Terminal().RefuseOpen("the terminal type \"dumb\" cannot place the cursor.");
  ASSERT_TRUE(RunEditorOnScript());
  EXPECT_EQ(Ended().Kind, RunEnd::How::Status);
  EXPECT_EQ(Ended().Status, exit_status::NotATerminal);
  EXPECT_EQ(Table().RecordCount, 0);  // the file was never loaded
}

TEST_F(RunEndTest, CtrlBreakInAPromptEndsTheRunWithNothingStored) {
  GivenPlayers({Ann, Ben});
  const std::vector<unsigned char> before = ReadBytes(UserFileName);
  ScriptExtended(scan::F2);
  ScriptKeys("42\r");  // the save question is up
  ScriptBreak();
  ASSERT_TRUE(RunEditorOnScript());
  EXPECT_EQ(Ended().Kind, RunEnd::How::Break);
  EXPECT_EQ(Table()[1].HighScore, 40);
  EXPECT_FALSE(Table().Modified);
  EXPECT_FALSE(Terminal().IsOpen());
  // "^C" is the last thing the screen showed, where the answer was echoed.
  EXPECT_EQ(Terminal().Shown().At(52, 22).Char, '^');
  EXPECT_EQ(Terminal().Shown().At(53, 22).Char, 'C');
  EXPECT_EQ(ReadBytes(UserFileName), before);
}

TEST_F(RunEndTest, EscEndsWithStatus0AndACleanedScreen) {
  GivenPlayers({Ann});
  ScriptKeys("\x1b");
  ASSERT_TRUE(RunEditorOnScript());
  EXPECT_EQ(Ended().Kind, RunEnd::How::Status);
  EXPECT_EQ(Ended().Status, exit_status::Success);
  EXPECT_FALSE(Terminal().IsOpen());
  EXPECT_EQ(::ScreenRow(Terminal().Shown(), 1), std::string(80, ' '));
}

// Esc under the too-small-window notice leaves as Esc at the record screen
// does when nothing has changed, from the record screen or an entry; after
// a change it is dropped, since the write-back offer needs the screen.
// Esc under the notice leaves only from the record screen and only with
// nothing changed; in an entry it is dropped, or what was typed there
// unseen would be lost with the editor.
TEST_F(RunEndTest, EscUnderTheSmallWindowNoticeLeavesOnlyWhenNothingChanged) {
  const struct {
    const char* what;
    std::function<void(ScriptedTerminal&)> before;  // scripted before the Esc
    bool leaves;
    bool modified;  // when it stays
  } cases[] = {
      {"record screen", [](ScriptedTerminal&) {}, true, false},
      {"name entry with text typed",
       [](ScriptedTerminal& t) { t.Extended(scan::F1), t.Keys("ZED"); }, false, false},
      {"at the save question", [](ScriptedTerminal& t) { t.Extended(scan::F1), t.Keys("ZED\ry"); },
       false, false},
      {"after a confirmed change",
       [](ScriptedTerminal& t) { t.Extended(scan::F2), t.Keys("42\ry\r"); }, false, true},
      {"after a change, in an entry",
       [](ScriptedTerminal& t) {
         t.Extended(scan::F2), t.Keys("42\ry\r");
         t.Extended(scan::F1), t.Keys("ZED");
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GivenPlayers({Ann, Ben});
    const std::vector<unsigned char> before = ReadBytes(UserFileName);
    ClearScript();
    c.before(Terminal());
    ScriptLeaveUnderNotice();
    ScriptCheck([this, &c] {
      // Dropped: the editor is still where it was, the table as it was.
      EXPECT_EQ(Table().Modified, c.modified);
      ScriptBreak();
    });
    ASSERT_TRUE(RunEditorOnScript());
    if (c.leaves) {
      EXPECT_EQ(Ended().Kind, RunEnd::How::Status);
      EXPECT_EQ(Ended().Status, exit_status::Success);
      EXPECT_EQ(::ScreenRow(Terminal().Shown(), 1), std::string(80, ' '));
      EXPECT_FALSE(ScriptDone());  // it left at once
    } else {
      EXPECT_EQ(Ended().Kind, RunEnd::How::Break);
      EXPECT_TRUE(ScriptDone());
    }
    EXPECT_FALSE(Terminal().IsOpen());
    EXPECT_EQ(ReadBytes(UserFileName), before);
  }
}

}  // namespace

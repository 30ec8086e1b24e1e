// How a run of the editor ends, seen in-process: the end travels up to the
// caller with the terminal already given back, and nothing below the
// program's entry exits.
#include <filesystem>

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

}  // namespace

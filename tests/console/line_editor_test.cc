// The line editor and the line reads, driven by scripted keys.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_internal.h"
#include "support/scripted_terminal.h"

using namespace console;

namespace {

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScript();
    OpenConsole();
  }
  void TearDown() override { CloseConsole(); }
  std::string ReadLine() {
    std::string text(ReadLineText(200));
    SkipLine();
    return text;
  }
};

constexpr char CtrlA = 1, CtrlD = 4, CtrlF = 6, CtrlS = 19, CtrlZ = 26, Esc = 27;

TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* what;
    std::string firstLine;  // typed and read before, to fill the buffer
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"plain", "", "abc\r", "abc"},
      {"backspace removes one", "", "abc\b\r", "ab"},
      {"Ctrl-S removes one", "", std::string("abc") + CtrlS + "\r", "ab"},
      {"backspace on an empty line", "", "\b\ba\r", "a"},
      {"Esc removes all", "", std::string("abc") + Esc + "x\r", "x"},
      {"Ctrl-A removes all", "", std::string("abc") + CtrlA + "x\r", "x"},
      {"Ctrl-D brings back one of the previous line", "hello\r",
       std::string("J") + CtrlD + CtrlD + "\r", "Jel"},
      {"Ctrl-F brings back the previous line's rest", "hello\r", std::string("J") + CtrlF + "\r",
       "Jello"},
      {"Ctrl-F stops at the line's 13", "hi\r", std::string(1, CtrlF) + "!\r", "hi!"},
      {"Ctrl-F brings back removed characters", "", std::string("abc\b\b") + CtrlF + "\r", "abc"},
      {"Ctrl-D with nothing to bring back", "", std::string(1, CtrlD) + "a\r", "a"},
      {"Ctrl-Z, Tab and other control keys are ignored", "",
       std::string("a") + CtrlZ + "\t\x02\x0b" + "b\r", "ab"},
      {"extended keys are ignored whole", "", std::string("a") + '\0' + char(59) + "b\r", "ab"},
      {"extended key whose scan code is printable", "", std::string("a") + '\0' + 'x' + "b\r",
       "ab"},
      {"codes 128 to 255 are kept", "", "\x82\xff\r", "\x82\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenConsole();
    if (!c.firstLine.empty()) {
      ScriptKeys(c.firstLine);
      ReadLine();
    }
    ScriptKeys(c.keys);
    EXPECT_EQ(ReadLine(), c.line);
    EXPECT_TRUE(ScriptDone());
  }
}

TEST_F(LineEditorTest, ALineHoldsAtMost126Characters) {
  ScriptKeys(std::string(130, 'x') + "\r");
  EXPECT_EQ(ReadLine(), std::string(126, 'x'));
}

TEST_F(LineEditorTest, EchoIsInTheCurrentColoursAndEnterEndsTheLine) {
  MoveCursor(10, 5);
  SetForeground(15);
  SetBackground(1);
  ScriptKeys("abcd\b\r");
  ReadLine();
  EXPECT_EQ(ScreenRow(5).substr(9, 5), "abc  ") << ScreenDump();
  EXPECT_EQ(ScreenAttribute(10, 5), 0x1F);
  EXPECT_EQ(ScreenAttribute(13, 5), 0x1F);  // the rubbed-out cell
  EXPECT_EQ(CurrentScreen().CursorColumn, 1);
  EXPECT_EQ(CurrentScreen().CursorRow, 6);
}

TEST_F(LineEditorTest, EchoRunsPastTheEndOfTheRow) {
  MoveCursor(75, 3);
  ScriptKeys("0123456789\r");
  ReadLine();
  EXPECT_EQ(ScreenRow(3).substr(74), "012345");
  EXPECT_EQ(ScreenRow(4).substr(0, 5), "6789 ");
}

TEST_F(LineEditorTest, EmptyLineThenReadLineCharGives13AndSkipLineDropsOneMoreLine) {
  ScriptKeys("\rsecond\rthird\r");
  EXPECT_EQ(ReadLineChar(), 13);
  SkipLine();
  EXPECT_EQ(ReadLine(), "third");
}

TEST_F(LineEditorTest, ReadLineCharGivesTheFirstCharacterAndSkipLineTheRest) {
  ScriptKeys("yes\rnext\r");
  EXPECT_EQ(ReadLineChar(), 'y');
  SkipLine();
  EXPECT_EQ(ReadLine(), "next");
}

TEST_F(LineEditorTest, EmptyLineGivesEmptyTextAndSkipLineReturnsAtOnce) {
  ScriptKeys("\r");
  EXPECT_EQ(ReadLineText(12), "");
  SkipLine();  // would throw ScriptEnded if it read another line
  EXPECT_TRUE(ScriptDone());
}

TEST_F(LineEditorTest, CharactersBeyondTheCountAreDroppedBySkipLine) {
  ScriptKeys("abcdef\rnext\r");
  EXPECT_EQ(ReadLineText(3), "abc");
  SkipLine();
  EXPECT_EQ(ReadLineText(10), "next");
}

TEST_F(LineEditorTest, CtrlBreakEndsTheProgramWithStatus255) {
  EXPECT_EXIT(
      {
        ScriptKeys("ab");
        ScriptBreak();
        ScriptKeys("cd\r");
        ReadLineText(10);
      },
      ::testing::ExitedWithCode(255), "");
}

TEST_F(LineEditorTest, CtrlBreakTakesEffectAtTheNextWrite) {
  EXPECT_EXIT(
      {
        ScriptBreak();
        KeyWaiting();  // the terminal delivers the break here
        WriteText("x");
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace

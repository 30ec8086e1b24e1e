// The line editor and the line reads, driven by scripted keys.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/scripted_terminal.h"

using namespace console;

namespace {

// Drives a Console with a scripted terminal, so typed keys go in at one end and the tests look at
// the text read, the screen model and the stop flag at the other. Keys are queued first; a read
// then runs the line editor over them, and SkipLine finishes the line so that the next read starts
// on a fresh one. The script and the flag are declared before the console, which is built on them
// and so is destroyed before them. A failed OpenConsole in SetUp keeps the test body from running.
class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(console.OpenConsole(), nullptr); }
  void TearDown() override { console.CloseConsole(); }
  std::string ReadLine() {
    std::string text(console.ReadLineText(200));
    console.SkipLine();
    return text;
  }
  const Screen& Model() const { return console.CurrentScreen(); }

  ScriptedTerminal script;
  StopFlag stop{0};
  Console console{script, stop};
};

constexpr char CtrlA = 1, CtrlD = 4, CtrlF = 6, CtrlS = 19, CtrlZ = 26, Esc = 27;

TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* what;
    std::string firstLine;  // typed and read before, to fill the buffer
    std::string keys;
    std::string line;
  };
  // Recall goes by position: after "hello", typing J and two Ctrl-D takes the second and third old
  // characters, giving "Jel". Codes joined with + keep a zero byte in the string and stop a hex
  // escape from swallowing the letter after it.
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
    // Reopening has to empty the edit buffer. With "abc" left over from the case before, Ctrl-D
    // then "a" would give "aa" where "a" is expected.
    console.OpenConsole();
    if (!c.firstLine.empty()) {
      script.Keys(c.firstLine);
      ReadLine();
    }
    script.Keys(c.keys);
    EXPECT_EQ(ReadLine(), c.line);
    // Ignored keys must be consumed too, not left for the next read.
    EXPECT_TRUE(script.Done());
  }
}

TEST_F(LineEditorTest, ALineHoldsAtMost126Characters) {
  // The last four x are dropped, yet Enter still ends the full line.
  script.Keys(std::string(130, 'x') + "\r");
  EXPECT_EQ(ReadLine(), std::string(126, 'x'));
}

TEST_F(LineEditorTest, EchoIsInTheCurrentColoursAndEnterEndsTheLine) {
  console.MoveCursor(10, 5);
  console.SetForeground(15);
  console.SetBackground(1);
  script.Keys("abcd\b\r");
  ReadLine();
  // Index 9 is column 10. The d was echoed in column 13 and then rubbed out, which leaves a blank
  // in background 1 and foreground 15, that is 0x1F.
  EXPECT_EQ(ScreenRow(Model(), 5).substr(9, 5), "abc  ") << ScreenDump(Model());
  EXPECT_EQ(ScreenAttribute(Model(), 10, 5), 0x1F);
  EXPECT_EQ(ScreenAttribute(Model(), 13, 5), 0x1F);  // the rubbed-out cell
  EXPECT_EQ(Model().CursorColumn, 1);
  EXPECT_EQ(Model().CursorRow, 6);
}

TEST_F(LineEditorTest, EchoRunsPastTheEndOfTheRow) {
  console.MoveCursor(75, 3);
  script.Keys("0123456789\r");
  ReadLine();
  // Columns 75 to 80 take six digits; the other four go on in row 4.
  EXPECT_EQ(ScreenRow(Model(), 3).substr(74), "012345");
  EXPECT_EQ(ScreenRow(Model(), 4).substr(0, 5), "6789 ");
}

TEST_F(LineEditorTest, EmptyLineThenReadLineCharGives13AndSkipLineDropsOneMoreLine) {
  script.Keys("\rsecond\rthird\r");
  // Reading the 13 uses up the empty line, so SkipLine has to read "second" in order to drop a
  // line.
  EXPECT_EQ(console.ReadLineChar(), 13);
  console.SkipLine();
  EXPECT_EQ(ReadLine(), "third");
}

TEST_F(LineEditorTest, ReadLineCharGivesTheFirstCharacterAndSkipLineTheRest) {
  script.Keys("yes\rnext\r");
  EXPECT_EQ(console.ReadLineChar(), 'y');
  console.SkipLine();
  EXPECT_EQ(ReadLine(), "next");
}

TEST_F(LineEditorTest, EmptyLineGivesEmptyTextAndSkipLineReturnsAtOnce) {
  script.Keys("\r");
  // Unlike ReadLineChar, ReadLineText leaves the line's end unread, and SkipLine has just that to
  // take.
  EXPECT_EQ(console.ReadLineText(12), "");
  console.SkipLine();  // would throw ScriptEnded if it read another line
  EXPECT_TRUE(script.Done());
}

TEST_F(LineEditorTest, CharactersBeyondTheCountAreDroppedBySkipLine) {
  script.Keys("abcdef\rnext\r");
  EXPECT_EQ(console.ReadLineText(3), "abc");
  console.SkipLine();
  EXPECT_EQ(console.ReadLineText(10), "next");
}

// The break ends the typed line from inside the line editor; what the
// program then shows and its exit status are its entry's to decide.
TEST_F(LineEditorTest, CtrlBreakInATypedLineThrowsBreakRequest) {
  console.MoveCursor(1, 7);
  script.Keys("ab");
  script.Break();
  // These keys stay in the script, since the break stops the read before them.
  script.Keys("cd\r");
  EXPECT_THROW(console.ReadLineText(10), BreakRequest);
  EXPECT_EQ(stop, 1);
  EXPECT_FALSE(script.Done()) << "keys after the break were read";
  // Whatever reads or writes next stops as well.
  EXPECT_THROW(console.ReadLineChar(), BreakRequest);
  EXPECT_THROW(console.WriteText("z"), BreakRequest);
  console.CloseAfterBreak();
  EXPECT_EQ(ScreenRow(Model(), 7).substr(0, 5), "ab^C ") << ScreenDump(Model());
  EXPECT_FALSE(script.IsOpen());
}

TEST_F(LineEditorTest, CtrlBreakTakesEffectAtTheNextWrite) {
  script.Break();
  // KeyWaiting itself does not throw; the pending break surfaces at the write, before x reaches
  // the model.
  EXPECT_FALSE(console.KeyWaiting());  // the terminal delivers the break here
  EXPECT_THROW(console.WriteText("x"), BreakRequest);
  EXPECT_EQ(ScreenRow(Model(), 1).substr(0, 1), " ") << "written after the break";
}

}  // namespace

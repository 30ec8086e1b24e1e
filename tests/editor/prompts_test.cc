// The yes/no prompts: question, echo, blanking, answers, and what a yes does.
#include <filesystem>

#include "console/console.h"
#include "console/console_internal.h"
#include "editor/program_state.h"
#include "support/editor_fixture.h"
#include "support/players.h"
#include "userfile/user_table.h"

namespace {

struct PromptCase {
  const char* what;
  uint8_t key;                   // scan code that raises the prompt
  std::function<void()> before;  // script that precedes it
  std::string question;          // as it stands on row 22
  uint8_t colour;
  int echoColumn;
  int blankTo;  // row 22 is blank up to here afterwards
};

class PromptTest : public EditorTest {
 protected:
  static std::vector<PromptCase> Cases() {
    return {
        {"delete", scan::F9, [] {}, std::string(28, ' ') + "Delete This Record [y/N]",
         Colours(15, 0), 53, 57},
        {"undelete", scan::F9, [] { ScriptExtended(scan::F9), ScriptKeys("y\r"); },
         std::string(26, ' ') + "UN-Delete This Record [y/N]", Colours(15, 0), 54, 57},
        {"rewrite", scan::F10, [] {}, std::string(28, ' ') + "ReWrite .USR File  [y/N]",
         Colours(15, 0), 53, 56},
        {"save", scan::F2, [] {}, std::string(29, ' ') + "Save this Change [y/N]", Colours(14, 0),
         52, 52},
    };
  }
  static void RaisePrompt(const PromptCase& c) {
    ScriptExtended(c.key);
    if (c.key == scan::F2) ScriptKeys("42\r");
  }
};

TEST_F(PromptTest, QuestionEchoAndBlanking) {
  for (const PromptCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    GivenPlayers({Ann, Ben});
    ClearScript();
    bool modifiedBefore = false;
    c.before();
    ScriptCheck([&] { modifiedBefore = Modified; });
    RaisePrompt(c);
    const std::string answer = "nonsense";
    ScriptKeys(answer);
    ScriptCheck([&] {
      ExpectRowStartsWith(22, c.question + answer);
      ExpectColours(22, 1, c.echoColumn + 7, c.colour);
      const auto& s = console::CurrentScreen();
      EXPECT_EQ(s.CursorColumn, c.echoColumn + 8);
      EXPECT_EQ(s.CursorRow, 22);
    });
    ScriptKeys("\r");
    ScriptCheck([&] {
      // The blanking run covers the question and the first echoed letters;
      // the rest of the echo stays.
      std::string rest = answer.substr(c.blankTo - c.echoColumn + 1);
      ExpectRowStartsWith(22, std::string(c.blankTo, ' ') + rest);
      ExpectColours(22, 1, c.blankTo, c.colour);
      EXPECT_EQ(Modified, modifiedBefore);
    });
    RunWholeScript();
  }
}

TEST_F(PromptTest, OnlyALineStartingWithYIsYes) {
  const struct {
    std::string line;
    bool yes;
  } answers[] = {{"y", true},  {"Y", true},   {"yes", true}, {"Yep", true},  {"n", false},
                 {"N", false}, {" y", false}, {"1", false},  {"x\by", true}, {"yy\x1bn", false}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.line);
    GivenPlayers({Ann, Ben});
    ClearScript();
    ScriptExtended(scan::F9);
    ScriptKeys(a.line + "\r");
    ScriptCheck([&] {
      EXPECT_EQ(UserTable[1].Deleted, a.yes ? 1 : 0);
      EXPECT_EQ(Modified, a.yes);
    });
    RunWholeScript();
  }
}

TEST_F(PromptTest, AnEmptyAnswerIsNoAndWaitsForASecondLine) {
  GivenPlayers({Ann});
  ScriptExtended(scan::F9);
  ScriptKeys("\r");
  ScriptCheck([&] {
    // Still in the prompt: the question stands, the cursor is on row 23.
    ExpectRowStartsWith(22, "                            Delete This Record [y/N]");
    EXPECT_EQ(console::CurrentScreen().CursorRow, 23);
    EXPECT_EQ(console::CurrentScreen().CursorColumn, 1);
  });
  ScriptKeys("yes\r");
  ScriptCheck([&] {
    ExpectRow(22, BlankRow);
    ExpectRowStartsWith(23, "yes ");
    EXPECT_EQ(UserTable[1].Deleted, 0);
    EXPECT_FALSE(Modified);
  });
  RunWholeScript();
}

TEST_F(PromptTest, DeleteTwiceUnmarksAndStaysModified) {
  GivenPlayers({Ann, Ben});
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptCheck([] { EXPECT_EQ(UserTable[1].Deleted, 1); });
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  RunEditorOnScript();
  EXPECT_EQ(UserTable[1].Deleted, 0);
  EXPECT_TRUE(Modified);
  ExpectRow(2, BlankRow);
}

TEST_F(PromptTest, RewriteWithNothingChangedStillWritesTheFile) {
  // Trailing bytes show that the file was rewritten.
  auto bytes = FileBytes({Ann, Ben});
  bytes.push_back(0x55);
  WriteBytes("QUIZMAR.USR", bytes);
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  ScriptKeys("\x1b");
  EXPECT_TRUE(RunEditorOnScript());
  EXPECT_EQ(std::filesystem::file_size("QUIZMAR.USR"), 90u);
  EXPECT_FALSE(Modified);
}

TEST_F(PromptTest, RewriteLeavesMarkedRecordsInTheTableForALaterRewrite) {
  GivenPlayers({Ann, Ben, Cy});
  ScriptExtended(scan::F7);
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  ScriptCheck([] {
    EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ann, Cy}));
    EXPECT_EQ(UserTable[2].Deleted, 1);
    EXPECT_EQ(RecordCount, 3);
    EXPECT_FALSE(Modified);
  });
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  RunEditorOnScript();
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ann, Ben, Cy}));
  ExpectRowStartsWith(12, "                                 Record #2 of 3 ");
}

TEST_F(PromptTest, TheExitOfferWritesOnlyOnYes) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    GivenPlayers({Ann, Ben});
    ClearScript();
    ScriptExtended(scan::F9);
    ScriptKeys("y\r");
    ScriptKeys("\x1b");
    ScriptCheck(
        [this] { ExpectRowStartsWith(22, std::string(28, ' ') + "ReWrite .USR File  [y/N]"); });
    ScriptKeys(yes ? "y\r" : "n\r");
    EXPECT_TRUE(RunEditorOnScript());
    EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")),
              yes ? DescribeRecords({Ben}) : DescribeRecords({Ann, Ben}));
    for (int row = 1; row <= 25; ++row) ExpectRow(row, BlankRow);
  }
}

TEST_F(PromptTest, EscAfterARewriteWithNoChangeSinceEndsWithoutAPrompt) {
  GivenPlayers({Ann, Ben});
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  ScriptKeys("\x1b");
  EXPECT_TRUE(RunEditorOnScript());
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ben}));
}

}  // namespace

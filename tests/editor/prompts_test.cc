// The yes/no prompts: question, echo, blanking, answers, and what a yes does.
#include <filesystem>

#include "console/console.h"
#include "support/editor_fixture.h"
#include "support/players.h"
#include "userfile/user_table.h"

namespace {

struct PromptCase {
  const char* what;
  uint8_t key;                   // scan code that raises the prompt
  // Runs while the script is being written, so it adds keys rather than acting on the editor.
  std::function<void()> before;  // script that precedes it
  std::string question;          // as it stands on row 22
  uint8_t colour;
  // The column just after the question: 28 spaces and 24 characters put the delete echo at 53.
  int echoColumn;
  int blankTo;  // row 22 is blank up to here afterwards
};

class PromptTest : public EditorTest {
 protected:
  // The undelete case answers one F9 with yes first, because the other question appears only on a
  // marked record. That also leaves the table modified before the prompt under test.
  std::vector<PromptCase> Cases() {
    return {
        {"delete", scan::F9, [] {}, std::string(28, ' ') + "Delete This Record [y/N]",
         Colours(15, 0), 53, 57},
        {"undelete", scan::F9, [this] { ScriptExtended(scan::F9), ScriptKeys("y\r"); },
         std::string(26, ' ') + "UN-Delete This Record [y/N]", Colours(15, 0), 54, 57},
        {"rewrite", scan::F10, [] {}, std::string(28, ' ') + "ReWrite .USR File  [y/N]",
         Colours(15, 0), 53, 56},
        {"save", scan::F2, [] {}, std::string(29, ' ') + "Save this Change [y/N]", Colours(14, 0),
         52, 52},
    };
  }
  // F2 opens an entry, and the save question comes up only after a value has been typed and
  // entered.
  void RaisePrompt(const PromptCase& c) {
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
    // Checks run at their place in the script, so the flag is sampled after the preceding keys and
    // before the prompt. Reading it directly here would miss the change the undelete case makes.
    ScriptCheck([&] { modifiedBefore = Table().Modified; });
    RaisePrompt(c);
    // Starts with n, so it counts as no, and its eight letters reach beyond the blanked columns in
    // each case.
    const std::string answer = "nonsense";
    ScriptKeys(answer);
    ScriptCheck([&] {
      ExpectRowStartsWith(22, c.question + answer);
      ExpectColours(22, 1, c.echoColumn + 7, c.colour);
      const auto& s = Screen();
      EXPECT_EQ(s.CursorColumn, c.echoColumn + 8);
      EXPECT_EQ(s.CursorRow, 22);
    });
    ScriptKeys("\r");
    ScriptCheck([&] {
      // The blanking run covers the question and the first echoed letters;
      // the rest of the echo stays.
      std::string rest = answer.substr(c.blankTo - c.echoColumn + 1);
      // For delete, 57 - 53 + 1 = 5 letters are blanked and "nse" stays from column 58; for save
      // only the first letter goes and "onsense" stays.
      ExpectRowStartsWith(22, std::string(c.blankTo, ' ') + rest);
      ExpectColours(22, 1, c.blankTo, c.colour);
      EXPECT_EQ(Table().Modified, modifiedBefore);
    });
    RunWholeScript();
  }
}

// Only the first character of the finished line decides, so a leading space makes " y" a no.
// Editing keys act before that: the backspace in "x\by" leaves "y", and the Esc in "yy\x1bn" drops
// both letters and leaves "n".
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
      EXPECT_EQ(Table()[1].Deleted, a.yes ? 1 : 0);
      EXPECT_EQ(Table().Modified, a.yes);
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
    EXPECT_EQ(Screen().CursorRow, 23);
    EXPECT_EQ(Screen().CursorColumn, 1);
  });
  // The empty first line has already settled the answer, so this "yes" only ends the wait and
  // record 1 stays unmarked.
  ScriptKeys("yes\r");
  ScriptCheck([&] {
    ExpectRow(22, BlankRow);
    // Blanking touches row 22 alone, so the second line's echo remains on row 23.
    ExpectRowStartsWith(23, "yes ");
    EXPECT_EQ(Table()[1].Deleted, 0);
    EXPECT_FALSE(Table().Modified);
  });
  RunWholeScript();
}

TEST_F(PromptTest, DeleteTwiceUnmarksAndStaysModified) {
  GivenPlayers({Ann, Ben});
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptCheck([this] { EXPECT_EQ(Table()[1].Deleted, 1); });
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  RunEditorOnScript();
  EXPECT_EQ(Table()[1].Deleted, 0);
  // Modified records that a change was made, not that the table differs from the file, so undoing
  // the mark does not clear it.
  EXPECT_TRUE(Table().Modified);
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
  // Two records of 45 bytes; without a rewrite the extra byte would make it 91.
  EXPECT_EQ(std::filesystem::file_size("QUIZMAR.USR"), 90u);
  EXPECT_FALSE(Table().Modified);
}

TEST_F(PromptTest, RewriteLeavesMarkedRecordsInTheTableForALaterRewrite) {
  GivenPlayers({Ann, Ben, Cy});
  ScriptExtended(scan::F7);
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  // The rewrite leaves Ben out of the file but not out of the table, which still counts three
  // records and keeps his mark.
  ScriptCheck([this] {
    EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ann, Cy}));
    EXPECT_EQ(Table()[2].Deleted, 1);
    EXPECT_EQ(Table().RecordCount, 3);
    EXPECT_FALSE(Table().Modified);
  });
  // Record 2 is still the current one, so this F9 takes Ben's mark off and the next rewrite puts
  // him back in the file.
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
    // The mark has set Modified, so Esc raises the rewrite question instead of ending at once.
    ScriptKeys("\x1b");
    ScriptCheck(
        [this] { ExpectRowStartsWith(22, std::string(28, ' ') + "ReWrite .USR File  [y/N]"); });
    ScriptKeys(yes ? "y\r" : "n\r");
    EXPECT_TRUE(RunEditorOnScript());
    EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")),
              yes ? DescribeRecords({Ben}) : DescribeRecords({Ann, Ben}));
    // Both answers end the run with a cleared screen; no does not lead back to the record.
    for (int row = 1; row <= 25; ++row) ExpectRow(row, BlankRow);
  }
}

TEST_F(PromptTest, EscAfterARewriteWithNoChangeSinceEndsWithoutAPrompt) {
  GivenPlayers({Ann, Ben});
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  // The rewrite has cleared Modified, so the run must end on this key; no answer is scripted for a
  // further prompt.
  ScriptKeys("\x1b");
  EXPECT_TRUE(RunEditorOnScript());
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ben}));
}

}  // namespace

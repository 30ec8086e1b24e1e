// The editor started with --record, --find, a FILE elsewhere and --backup,
// in a real pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The names are held as one byte per character. In Karl's, the escape ends after 81 because L is
// no hex digit, so the byte is followed by LLER.
const TestRecord BenOHara{"BEN O'HARA", 5, 60, 13, "2/2/92", 300};
const TestRecord Karl{"KARL M\x81LLER", 9, 99, 14, "4/4/94", 891};  // 0x81: ü

// Each test writes its user file first, then calls Start, since the editor loads the file as it
// starts.
class CommandLinePty : public ::testing::Test {
 protected:
  // Puts the program's path ahead of the given arguments. Assigning terminal drops the previous
  // one, so a test can call this once per case in a loop.
  void Start(std::vector<std::string> args) {
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.folder = folder.Path();
    terminal = std::make_unique<PtyTerminal>(o);
  }
  void Expect(int row, std::string_view text) { ExpectOnRow(*terminal, row, text); }
  void Answer(std::string_view question, std::string_view answer) {
    AnswerQuestion(*terminal, question, answer);
  }
  // Works only with no change left unsaved: otherwise Esc brings up the rewrite question and the
  // program waits instead of ending with 0.
  void Leave() {
    terminal->SendKey(VTERM_KEY_ESCAPE);
    EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
  }

  // Declared before terminal so that it is destroyed after it: the folder outlives the program
  // running in it.
  TempFolder folder;
  std::unique_ptr<PtyTerminal> terminal;
};

// With four records, 0 and -7 land on 1, and a number too large even for 64 bits lands on 4 rather
// than being refused or wrapping round.
TEST_F(CommandLinePty, RecordStartsThereClampedAsF7AndF8Clamp) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, BenOHara, Karl, Dee}));
  const struct {
    std::vector<std::string> args;
    std::string counter;
    std::string name;
  } cases[] = {
      {{"--record=3"}, "Record #3 of 4", "KARL MüLLER"},
      {{"-r", "2"}, "Record #2 of 4", "BEN O'HARA"},
      {{"-r4"}, "Record #4 of 4", "DEE"},
      {{"--record=999999999999999999999"}, "Record #4 of 4", "DEE"},
      {{"-r", "0"}, "Record #1 of 4", "ANN"},
      {{"--record=-7"}, "Record #1 of 4", "ANN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Start(c.args);
    Expect(12, c.counter);
    Expect(4, "Players Name : " + c.name);
    terminal->SendFunctionKey(8);  // and browsing goes on from there
    Leave();
  }
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, BenOHara, Karl, Dee}));
}

// Case is ignored, for ü as well, and the UTF-8 argument has to match the single byte 0x81 in the
// record. "e" skips ANN and stops at BEN; Karl is there twice, and record 3 wins over 5; the empty
// text matches at once, at record 1.
TEST_F(CommandLinePty, FindStartsOnTheFirstNameThatHoldsTheText) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, BenOHara, Karl, Dee, Karl}));
  const struct {
    std::string text;
    std::string counter;
  } cases[] = {
      {"BEN", "Record #2 of 5"},    {"o'hara", "Record #2 of 5"}, {"müller", "Record #3 of 5"},
      {"MÜLLER", "Record #3 of 5"}, {"e", "Record #2 of 5"},      {"", "Record #1 of 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Start({"--find=" + c.text});
    Expect(12, c.counter);
    Leave();
  }
}

TEST_F(CommandLinePty, FindWithoutAMatchSaysSoAndWritesNothing) {
  // The second text is the euro sign, which no name here holds; the message must still repeat it
  // as typed.
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, BenOHara}));
  for (std::string text : {"ZED", "\u20ac"}) {
    Start({"-f", text});
    EXPECT_EQ(terminal->WaitForExit(), 201) << terminal->ScreenDump();
    EXPECT_NE(terminal->Output().find("usredit: no name in QUIZMAR.USR contains \"" + text + "\"."),
              std::string::npos)
        << terminal->Output();
    // The screen was never taken: the sentence is all there is.
    EXPECT_EQ(terminal->Output().find('\x1b'), std::string::npos) << terminal->Output();
  }
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, BenOHara}));
  EXPECT_TRUE(StrayFiles(folder.Path()).empty());
}

TEST_F(CommandLinePty, AFileElsewhereIsEditedWhereItIs) {
  fs::create_directories("league/week 2");
  WriteBytes("league/week 2/players.usr", FileBytes({Ann, BenOHara}));
  Start({"league/week 2/players.usr", "--record=2"});
  Expect(12, "Record #2 of 2");
  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  terminal->SendFunctionKey(10);
  // The rewrite drops the deleted record from the file and settles the change, so the Esc in Leave
  // asks nothing.
  Answer("ReWrite .USR File  [y/N]", "y");
  Leave();
  EXPECT_EQ(DescribeRecords(ReadBytes("league/week 2/players.usr")), DescribeRecords({Ann}));
  // Nothing in the current folder, and no stray file beside the user file.
  EXPECT_FALSE(fs::exists("QUIZMAR.USR"));
  EXPECT_TRUE(StrayFiles("league/week 2", {"players.usr"}).empty());
}

TEST_F(CommandLinePty, AMissingFileElsewhereIsNamedAsGiven) {
  Start({"league/players.usr"});
  // The exit status is the run-time error number, 3, as in the message.
  EXPECT_EQ(terminal->WaitForExit(), 3);
  EXPECT_NE(terminal->Output().find("Runtime error 003 at 0001:0010."), std::string::npos)
      << terminal->Output();
  EXPECT_NE(terminal->Output().find("league/players.usr"), std::string::npos) << terminal->Output();
}

TEST_F(CommandLinePty, BackupKeepsTheFileAsTheSessionFoundIt) {
  auto old = FileBytes({Ann, BenOHara});
  // Two bytes past the last whole record: 2 * 45 + 2 = 92. The counter still says 2, and only a
  // byte-for-byte copy would keep them in the backup.
  old.insert(old.end(), {7, 7});
  WriteBytes("QUIZMAR.USR", old);
  Start({"-b"});
  Expect(12, "Record #1 of 2");
  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  terminal->SendFunctionKey(10);
  Answer("ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), old);
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({BenOHara}));

  // The next write-back leaves the backup as the session found the file.
  terminal->SendFunctionKey(9);
  // The deleted record is gone from the file but still in the editor's table, so F9 can bring it
  // back.
  Answer("UN-Delete This Record [y/N]", "y");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  Answer("ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(terminal->WaitForExit(), 0);
  // A backup taken afresh at this second write-back would hold BenOHara alone.
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), old);
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ann, BenOHara}));
}

}  // namespace

// The record screen, browsing and the main loop, on scripted keys.
#include "editor/record_screen.h"

#include "console/console.h"
#include "editor/center.h"
#include "support/editor_fixture.h"
#include "support/players.h"
#include "userfile/user_table.h"

namespace {

class RecordScreenTest : public EditorTest {};

// Its name, date and numbers are longer than Bob's, so drawing Bob over this record shows which
// fields cover what stood there before.
const TestRecord LongName{"CHARLOTTE DE LA FONTAINE!", 120, 2500, 1201, "03/15/94", 210000};

// The padding is half of what the width leaves, rounded down, but not less than 1: 67 characters
// leave 13 and get 6 spaces. At 80 the single space makes the result 81 characters long, so it can
// be wider than the width asked for.
TEST(Center, PadsHalfTheRestButAtLeastOneSpace) {
  const struct {
    int length;
    int padding;
  } cases[] = {{7, 36}, {24, 28}, {67, 6}, {76, 2}, {77, 1}, {78, 1}, {79, 1}, {80, 1}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    EXPECT_EQ(Center(text, 80).View(), std::string(c.padding, ' ') + text) << c.length;
  }
}

// The quotient is cut towards zero and then reduced to its low 16 bits: 100000 / 1 becomes 100000
// - 131072 = -31072. No plays gives 0 instead of a division by zero. INT32_MIN / -1 is 2147483648,
// which does not fit 32 bits, and its low half is 0.
TEST(AverageScore, IsTheTruncatedQuotientAsASigned16BitNumber) {
  const struct {
    int32_t cumulative;
    int16_t timesPlayed;
    int16_t average;
  } cases[] = {
      {1000, 7, 142},     {-7, 2, -3},       {100000, 1, -31072}, {0, 0, 0},
      {0, 5, 0},          {500, 0, 0},       {INT32_MIN, -1, 0},  {INT32_MIN, 1, 0},
      {INT32_MAX, 1, -1}, {32767, 1, 32767}, {-32768, 1, -32768}, {7, -2, -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AverageScore(c.cumulative, c.timesPlayed), c.average)
        << c.cumulative << " / " << c.timesPlayed;
}

TEST_F(RecordScreenTest, TheWholeRecordScreen) {
  GivenPlayers({Smith, Bob, Bob});
  // False means the script ran out while the editor was still running, so the record screen is
  // still up for the checks below.
  EXPECT_FALSE(RunEditorOnScript());

  // The bars only mark the edges of the 80 columns in the expected text; they are not on the
  // screen.
  ExpectRow(1,
            "|                     - * -  Quizmar Userfile Editor  - * -                      |");
  ExpectRow(2,
            "|                                                                                |");
  ExpectRow(3,
            "|                                                                                |");
  ExpectRow(4,
            "|Players Name : SMITH                                                            |");
  ExpectRow(5,
            "|Last Played  : 1/2/93                                                           |");
  ExpectRow(6,
            "|Highest Score: 250                                                              |");
  ExpectRow(7,
            "|Cumulative   : 1000                                                             |");
  ExpectRow(8,
            "|Times Played : 7                                                                |");
  ExpectRow(9,
            "|Next Question: 17                                                               |");
  ExpectRow(10,
            "|Average Score: 142                                                              |");
  ExpectRow(11,
            "|                                                                                |");
  ExpectRow(12,
            "|                                 Record #1 of 3                                 |");
  ExpectRow(13,
            "|                                                                                |");
  ExpectRow(14,
            "|      F1-Name     F2-High Score     F3-Question     F4-Plays     F5-Date        |");
  ExpectRow(15,
            "|      F6-Cume     F7-Forward        F8-Backward     F9-Delete    F10-File       |");
  for (int row = 16; row <= 25; ++row) ExpectRow(row, BlankRow);

  // The centring spaces are written in the title's colour too, so the run starts at column 1: 21
  // spaces and 37 characters end at 58.
  ExpectColours(1, 1, 58, Colours(12, 0));
  // An unmarked record still writes 43 spaces here, the 36 of padding and 7 letters that DELETED
  // would take, so that an earlier marker disappears.
  ExpectColours(2, 1, 43, Colours(14, 0));
  for (int row = 4; row <= 10; ++row) {
    ExpectColours(row, 1, 15, Colours(10, 0));
  }
  ExpectColours(4, 16, 20, Colours(15, 0));
  ExpectColours(6, 16, 25, Colours(15, 0));  // the value and its 7 spaces
  ExpectColours(7, 16, 24, Colours(15, 0));  // the value and its 5 spaces
  // 33 spaces, the 14 characters of the counter and 5 trailing spaces make 52.
  ExpectColours(12, 1, 52, Colours(13, 0));
  ExpectColours(14, 1, 73, Colours(11, 0));
  ExpectColours(15, 1, 73, Colours(11, 0));
  // Untouched cells keep the colours of the clear at start.
  ExpectColours(4, 21, 80, Colours(7, 0));
  ExpectColours(12, 53, 80, Colours(7, 0));
  ExpectColours(14, 74, 80, Colours(7, 0));

  const auto& screen = Screen();
  // The cursor rests on the first column of the name's value, although the key help's colour is
  // the last one set.
  EXPECT_EQ(screen.CursorColumn, 16);
  EXPECT_EQ(screen.CursorRow, 4);
  EXPECT_EQ(screen.TextAttribute, Colours(11, 0));
}

TEST_F(RecordScreenTest, CounterAndDeletedMarkerFollowTheSteps) {
  GivenPlayers({Smith, Bob, Smith});
  // Mark record 2, then walk back to record 1.
  ScriptExtended(scan::F7);
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F8);

  struct Step {
    uint8_t key;
    int record;
    bool marked;
  };
  // The first F8 is pressed on record 1 and the third F7 on record 3: browsing stops at both ends
  // and does not wrap.
  const Step steps[] = {{scan::F8, 1, false}, {scan::F7, 2, true}, {scan::F7, 3, false},
                        {scan::F7, 3, false}, {scan::F8, 2, true}, {scan::F8, 1, false}};
  int number = 0;
  for (const Step& step : steps) {
    ScriptExtended(step.key);
    // The checks run after this loop has finished, so the step and its number are captured by
    // value; references to them would dangle.
    ScriptCheck([this, step, n = ++number] {
      SCOPED_TRACE("step " + std::to_string(n));
      EXPECT_EQ(Session().CurrentRecord, step.record);
      ExpectRowStartsWith(12, "                                 Record #" +
                                  std::to_string(step.record) + " of 3     ");
      ExpectRowStartsWith(2, step.marked ? "                                    DELETED"
                                         : "                                           ");
      if (step.marked) ExpectColours(2, 37, 43, Colours(14, 0));
    });
  }
  RunWholeScript();
}

TEST_F(RecordScreenTest, OneRecordFileStaysOnRecord1) {
  GivenPlayers({Smith});
  ScriptExtended(scan::F7);
  ScriptExtended(scan::F8);
  ScriptExtended(scan::F8);
  RunEditorOnScript();
  EXPECT_EQ(Session().CurrentRecord, 1);
  ExpectRowStartsWith(12, "                                 Record #1 of 1     ");
}

TEST_F(RecordScreenTest, CounterCoversTheLongerOneItReplaces) {
  std::vector<TestRecord> players(10, Bob);
  GivenPlayers(players);
  // Nine steps forward reach "Record #10 of 10", which ends in column 48. "Record #9 of 10" starts
  // in the same column and ends in 47, so its trailing spaces must wipe the last digit.
  for (int i = 0; i < 9; ++i) ScriptExtended(scan::F7);
  ScriptExtended(scan::F8);
  RunEditorOnScript();
  ExpectRow(12,
            "|                                Record #9 of 10                                 |");
}

// Names and dates are written without trailing spaces. BOB replaces just the first three letters,
// and 1/1/99 leaves the final 94 of 03/15/94 standing.
TEST_F(RecordScreenTest, AShorterValueLeavesTheRestOfTheEarlierOneVisible) {
  GivenPlayers({LongName, Bob});
  ScriptExtended(scan::F7);
  RunEditorOnScript();
  ExpectRow(4,
            "|Players Name : BOBRLOTTE DE LA FONTAINE!                                        |");
  ExpectRow(5,
            "|Last Played  : 1/1/9994                                                         |");
  // Numbers are followed by spaces that cover the shorter value.
  ExpectRow(6,
            "|Highest Score: 5                                                                |");
  ExpectRow(7,
            "|Cumulative   : 5                                                                |");
  ExpectRow(9,
            "|Next Question: 2                                                                |");
  // The leftover letters keep their colour up to column 40, where the 25-character name that began
  // at 16 ended.
  ExpectColours(4, 19, 40, Colours(15, 0));
}

TEST_F(RecordScreenTest, ExtremeValuesAreDrawnInFull) {
  GivenPlayers({{"", -1, -32768, 32767, "", INT32_MIN}});
  RunEditorOnScript();
  ExpectRowStartsWith(6, "Highest Score: -32768       ");
  ExpectRowStartsWith(7, "Cumulative   : -2147483648     ");
  ExpectRowStartsWith(8, "Times Played : -1     ");
  ExpectRowStartsWith(10, "Average Score: 0     ");  // -2147483648 / -1 does not fit: low 16 bits
  // The 11 characters of the value and its 5 spaces fill columns 16 to 31.
  ExpectColours(7, 16, 31, Colours(15, 0));
}

TEST_F(RecordScreenTest, ControlBytesInANameOrDateAreShownAsGlyphsAndNeverAct) {
  // A bell, a backspace, a line feed and a carriage return: drawn as
  // characters, none moves the cursor or rings.
  GivenPlayers({ControlBytes});
  RunEditorOnScript();
  ExpectRowStartsWith(4, "Players Name : AB\a\b\n\rCD ");
  ExpectRowStartsWith(5, "Last Played  : \r\n1/1 ");
  ExpectRowStartsWith(6, "Highest Score: 2 ");
  // The rows below the name and date are in their usual places, so the line feeds did not shift
  // what was drawn later.
  ExpectRowStartsWith(12, "                                 Record #1 of 1      ");
  EXPECT_EQ(Screen().Bells, 0u);
  // Each of the four control bytes takes one cell like a letter, so the 8-byte name fills columns
  // 16 to 23.
  ExpectColours(4, 16, 23, Colours(15, 0));
}

TEST_F(RecordScreenTest, KeysWithoutAnActionChangeNothing) {
  GivenPlayers({Smith, Bob});
  ScriptKeys("a5\r\t ");
  for (uint8_t scanCode : {72, 80, 75, 77, 71, 79, 73, 81, 82, 83, 84, 94, 104, 133, 134})
    ScriptExtended(scanCode);
  RunEditorOnScript();
  EXPECT_EQ(Session().CurrentRecord, 1);
  EXPECT_FALSE(Table().Modified);
  ExpectRowStartsWith(4, "Players Name : SMITH ");
  // Blank rows here show that none of the keys raised a prompt or was echoed.
  for (int row = 16; row <= 25; ++row) ExpectRow(row, BlankRow);
}

TEST_F(RecordScreenTest, EscRightAfterStartEndsWithAClearedScreenAndNoPrompt) {
  GivenPlayers({Smith});
  auto before = ReadBytes("QUIZMAR.USR");
  ScriptKeys("\x1b");
  // True means the editor ended by itself; with nothing modified, Esc needs no answer.
  EXPECT_TRUE(RunEditorOnScript());
  for (int row = 1; row <= 25; ++row) ExpectRow(row, BlankRow);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
}

// The loop ends on code 27 whether it arrives as the Esc character or as an extended key's scan
// code.
TEST_F(RecordScreenTest, AnExtendedKeyWhoseScanCodeIs27EndsTheLoop) {
  GivenPlayers({Smith});
  ScriptExtended(27);
  EXPECT_TRUE(RunEditorOnScript());
}

}  // namespace

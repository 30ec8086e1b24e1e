// The six field editors on F1 to F6, on scripted keys.
#include "console/console.h"
#include "support/editor_fixture.h"
#include "support/players.h"
#include "userfile/user_table.h"

namespace {

class FieldEditorsTest : public EditorTest {};

// The row and width of one field on the record screen. The fields all begin in column 16, after a
// label area of 15 columns, so a field ends in column 15 plus its width.
struct FieldCase {
  const char* what;
  uint8_t key;
  int row;
  int fieldWidth;
};
const FieldCase Fields[] = {
    {"name", scan::F1, 4, 25},          {"high score", scan::F2, 6, 12},
    {"next question", scan::F3, 9, 10}, {"times played", scan::F4, 8, 10},
    {"last played", scan::F5, 5, 8},    {"cumulative", scan::F6, 7, 12},
};

TEST_F(FieldEditorsTest, EachEditorPaintsAWhiteOnBlueFieldOverItsValue) {
  for (const FieldCase& f : Fields) {
    SCOPED_TRACE(f.what);
    // Each round loads the player again, so that an edit from the round before cannot show up in
    // this one.
    GivenPlayers({Ann});
    ClearScript();
    ScriptExtended(f.key);
    ScriptKeys("12");
    // The check stands before any Enter, so it sees the editor while the entry is still being
    // typed.
    ScriptCheck([&] {
      ExpectRowStartsWith(
          f.row, ScreenRow(f.row).substr(0, 15) + "12" + std::string(f.fieldWidth - 2, ' '));
      ExpectColours(f.row, 16, 15 + f.fieldWidth, Colours(15, 1));
      // The first cell behind the field must not be white on blue, which fixes the width from
      // above as the line before does from below.
      EXPECT_NE(ScreenAttribute(16 + f.fieldWidth, f.row), Colours(15, 1));
      EXPECT_EQ(Screen().CursorColumn, 18);
      EXPECT_EQ(Screen().CursorRow, f.row);
    });
    RunWholeScript();
  }
}

TEST_F(FieldEditorsTest, ConfirmedEntriesAreStored) {
  // A slot reads name, times played, high score, next question, last played, cumulative. Names are
  // put in capitals and filled or cut to 25 characters, with the byte 0x81 left as it is. Dates
  // are cut to 8, so "dec 31st 1999" becomes "DEC 31ST".
  const struct {
    uint8_t key;
    // Number entries may have leading blanks, a sign or $ for hexadecimal, and only their first 12
    // characters count. Twelve zeros and a 5 therefore give 0, and ten blanks and "123" give 12.
    std::string line;
    std::string slot;  // DescribeSlot(1) afterwards
  } cases[] = {
      {scan::F1, "smith", "SMITH" + std::string(20, ' ') + "|3|40|12|1/1/91|120"},
      {scan::F1, "   ", std::string(25, ' ') + "|3|40|12|1/1/91|120"},
      {scan::F1, "M\x81ller-O'Brien and a very long tail",
       "M\x81LLER-O'BRIEN AND A VERY|3|40|12|1/1/91|120"},
      {scan::F5, "1/2/93", "ANN|3|40|12|1/2/93  |120"},
      {scan::F5, "dec 31st 1999", "ANN|3|40|12|DEC 31ST|120"},
      {scan::F2, "  42", "ANN|3|42|12|1/1/91|120"},
      {scan::F2, "$7fff", "ANN|3|32767|12|1/1/91|120"},
      {scan::F2, std::string(12, '0') + "5", "ANN|3|0|12|1/1/91|120"},
      {scan::F2, std::string(10, ' ') + "123", "ANN|3|12|12|1/1/91|120"},
      {scan::F3, "+7", "ANN|3|40|7|1/1/91|120"},
      {scan::F4, "-0", "ANN|0|40|12|1/1/91|120"},
      {scan::F6, "2147483647", "ANN|3|40|12|1/1/91|2147483647"},
      {scan::F6, "$ff", "ANN|3|40|12|1/1/91|255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GivenPlayers({Ann});
    ClearScript();
    ScriptExtended(c.key);
    ScriptKeys(c.line + "\r");
    ScriptCheck([&] {
      ExpectRowStartsWith(22, std::string(29, ' ') + "Save this Change [y/N]");
      ExpectColours(22, 30, 51, Colours(14, 0));
    });
    ScriptKeys("y\r");
    ScriptCheck([&] {
      EXPECT_EQ(DescribeSlot(1), c.slot);
      EXPECT_TRUE(Table().Modified);
    });
    RunWholeScript();
  }
}

TEST_F(FieldEditorsTest, RejectedEntriesChangeNothingAndAskNothing) {
  const struct {
    uint8_t key;
    // Leading blanks are allowed in a number but a trailing one is not, so "42 " fails. The limits
    // depend on the field: 32768 is too large for the high score, 65536 for the next question and
    // 2147483648 for the cumulative score. The 13 digits are cut to 12 and are still too large. An
    // empty name is refused, although one of blanks is stored.
    std::string line;
  } cases[] = {
      {scan::F1, ""},        {scan::F5, ""},
      {scan::F1, "abc\x1b"}, {scan::F2, ""},
      {scan::F2, "42 "},     {scan::F2, "-5"},
      {scan::F2, "+"},       {scan::F2, "$"},
      {scan::F2, "-$"},      {scan::F2, "    "},
      {scan::F2, "32768"},   {scan::F2, "$8000"},
      {scan::F3, "65536"},   {scan::F4, "-1"},
      {scan::F4, "abc"},     {scan::F6, "2147483648"},
      {scan::F6, "-1"},      {scan::F6, "$FFFFFFFF"},
      {scan::F6, "-5"},      {scan::F2, "1234567890123"},
  };
  const std::string before = "ANN|3|40|12|1/1/91|120";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GivenPlayers({Ann});
    ClearScript();
    ScriptExtended(c.key);
    ScriptKeys(c.line + "\r");
    ScriptCheck([&] {
      // Row 22 is where the save question would stand, so a blank row shows that it was not asked.
      ExpectRow(22, BlankRow);
      EXPECT_EQ(DescribeSlot(1), before);
      EXPECT_FALSE(Table().Modified);
    });
    RunWholeScript();
  }
}

TEST_F(FieldEditorsTest, AnswersOtherThanYesKeepTheValue) {
  for (const FieldCase& f : Fields) {
    SCOPED_TRACE(f.what);
    GivenPlayers({Ann});
    ClearScript();
    ScriptExtended(f.key);
    // 77 is valid as a name, a date and in each number field, so all six editors get as far as the
    // save question and the "n" is read as its answer.
    ScriptKeys("77\r");
    ScriptKeys("n\r");
    ScriptCheck([&] {
      EXPECT_EQ(DescribeSlot(1), "ANN|3|40|12|1/1/91|120");
      EXPECT_FALSE(Table().Modified);
    });
    RunWholeScript();
  }
}

TEST_F(FieldEditorsTest, TheFinalBlankCoversOnlyTheNumberFieldsOwnWidth) {
  // F3's field is 10 cells; the 11th and 12th characters of the echo stay,
  // and so does anything past the 12th in every number editor.
  GivenPlayers({Ann});
  ScriptExtended(scan::F3);
  ScriptKeys("123456789012345\r");
  ScriptCheck([&] {
    // The fifteen digits were echoed in columns 16 to 30. The number is too large, so the old 12
    // is shown again. The final blank covers 16 to 25, and the last five digits, "12345", remain
    // in 26 to 30.
    ExpectRowStartsWith(9, "Next Question: 12     " + std::string(3, ' ') + "12345");
    ExpectColours(9, 16, 22, Colours(15, 0));
    ExpectColours(9, 23, 25, Colours(15, 0));  // blanked on black
    ExpectColours(9, 26, 30, Colours(15, 1));  // echo left on blue
  });
  RunWholeScript();
}

TEST_F(FieldEditorsTest, ATextEditorLeavesItsFieldForTheRecordScreenToRedraw) {
  GivenPlayers({Ann});
  ScriptExtended(scan::F1);
  // Enter alone is refused, so the value stays ANN and only the painting of the field is left to
  // look at.
  ScriptKeys("\r");
  ScriptCheck([&] {
    // The name is drawn again over the field; the rest of the field stays blue.
    ExpectRowStartsWith(4, "Players Name : ANN" + std::string(22, ' '));
    ExpectColours(4, 16, 18, Colours(15, 0));
    ExpectColours(4, 19, 40, Colours(15, 1));
  });
  RunWholeScript();
}

TEST_F(FieldEditorsTest, YesAtTheSaveQuestionLeavesItsSecondAndThirdLetters) {
  GivenPlayers({Ann});
  ScriptExtended(scan::F2);
  ScriptKeys("5\ryes\r");
  // The question ends in column 51, so the "y" is echoed in column 52. It is blanked together with
  // the question, while "es" in 53 and 54 stays.
  ScriptCheck([&] { ExpectRowStartsWith(22, std::string(52, ' ') + "es "); });
  RunWholeScript();
  // The longer answer still counts as yes, and the new score is stored.
  EXPECT_EQ(Table()[1].HighScore, 5);
}

TEST_F(FieldEditorsTest, ConfirmingTheSameValueStillCountsAsAChange) {
  GivenPlayers({Ann});
  ScriptExtended(scan::F2);
  // 40 is already Ann's high score. The answer alone sets Modified; the old and new values are not
  // compared.
  ScriptKeys("40\ry\r");
  RunEditorOnScript();
  EXPECT_TRUE(Table().Modified);
}

TEST_F(FieldEditorsTest, EditingADeletedRecordKeepsItsMark) {
  GivenPlayers({Ann});
  ScriptExtended(scan::F9);
  ScriptKeys("y\r");
  ScriptExtended(scan::F1);
  // The name editor must replace the name and nothing else in the record, so the mark set through
  // F9 has to survive both in the table and on the screen.
  ScriptKeys("zed\ry\r");
  RunEditorOnScript();
  EXPECT_EQ(Table()[1].Deleted, 1);
  EXPECT_EQ(Table()[1].Name.View(), "ZED" + std::string(22, ' '));
  ExpectRowStartsWith(2, "                                    DELETED");
}

TEST_F(FieldEditorsTest, EditsReachTheFileOnlyThroughAWriteBack) {
  GivenPlayers({Ann});
  auto before = ReadBytes("QUIZMAR.USR");
  ScriptExtended(scan::F6);
  ScriptKeys("999\ry\r");
  // By now the edit is confirmed and in the table, yet the file must still be the same byte for
  // byte. It is written only after F10 and its own yes, and then the cumulative score is the one
  // value that differs.
  ScriptCheck([&] { EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before); });
  ScriptExtended(scan::F10);
  ScriptKeys("y\r");
  RunEditorOnScript();
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")),
            DescribeRecords({{"ANN", 3, 40, 12, "1/1/91", 999}}));
}

}  // namespace

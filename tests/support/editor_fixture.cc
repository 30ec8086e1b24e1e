/*
 * Builds a fresh editor for each run, drives it from the script until the editor returns or the
 * script runs out, and compares screen cells and table slots with expected values. Players and
 * script must be in place before the run; the checks read whatever the latest run left.
 */
#include "support/editor_fixture.h"

#include "editor/main_loop.h"
#include "support/described_fields.h"

void EditorTest::GivenPlayers(const std::vector<TestRecord>& players) {
  WriteBytes(UserFileName, FileBytes(players));
}

bool EditorTest::RunEditorOnScript() {
  // The session was built on the old console, file and table, so it goes before they are replaced.
  session_.reset();
  stop_ = 0;
  console_ = std::make_unique<console::Console>(terminal_, stop_);
  file_ = std::make_unique<UserFile>(UserFileName, false, &stop_, InstantPauseFileCalls());
  table_ = std::make_unique<UserTable>();
  session_ = std::make_unique<EditorSession>(*console_, *file_, *table_);
  try {
    ended_ = RunEditor(*session_);
    return true;
  } catch (const ScriptEnded&) {
    // ended_ keeps its earlier value here.
    return false;
  }
}

std::string EditorTest::DescribeSlot(int slot) {
  return DescribeFields(Table()[slot]);
}

void EditorTest::RunWholeScript() {
  RunEditorOnScript();
  EXPECT_TRUE(ScriptDone()) << "the editor ended before its script did\n" << ScreenDump();
}

void EditorTest::ExpectRow(int row, const std::string& expected) {
  // 82 is 80 columns plus two marks; other input fails without a comparison.
  if (expected.size() != 82 || expected.front() != '|' || expected.back() != '|') {
    ADD_FAILURE() << "ExpectRow takes the 80 columns of a row between \"|\" marks; "
                  << "ExpectRowStartsWith checks its first columns: " << expected;
    return;
  }
  EXPECT_EQ("|" + ScreenRow(row) + "|", expected) << "row " << row << "\n" << ScreenDump();
}

void EditorTest::ExpectRowStartsWith(int row, const std::string& prefix) {
  EXPECT_EQ(ScreenRow(row).substr(0, prefix.size()), prefix) << "row " << row << "\n"
                                                             << ScreenDump();
}

void EditorTest::ExpectColours(int row, int from, int to, uint8_t attribute) {
  for (int column = from; column <= to; ++column) {
    // Stops at the first wrong cell, but the calling test continues.
    ASSERT_EQ(ScreenAttribute(column, row), attribute)
        << "row " << row << " column " << column << "\n"
        << ScreenDump();
  }
}

// Runs the real editor in-process on a real QUIZMAR.USR in a temporary folder,
// with keys from a script and the screen read back from the console's model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_bytes.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearScript(); }

  // Writes the user file the editor will load.
  void GivenPlayers(const std::vector<TestRecord>& players);

  // Runs the editor until the script is used up (false) or the editor
  // ends by itself (true).
  bool RunEditorOnScript();
  // Runs the editor and expects it to take every key and run every check of
  // the script.
  void RunWholeScript();

  // Asserts a whole row of the screen, written as the screen dump shows it:
  // the 80 columns between "|" marks.
  void ExpectRow(int row, const std::string& expected);
  // Asserts the first columns of a row, from column 1 on.
  void ExpectRowStartsWith(int row, const std::string& prefix);

  // The fields of a slot of the user table, as DescribeFields writes them.
  static std::string DescribeSlot(int slot);

  // Attribute byte expected over columns from to to of a row.
  void ExpectColours(int row, int from, int to, uint8_t attribute);

  TempFolder folder;
};

// An empty row in ExpectRow's notation.
inline const std::string BlankRow = "|" + std::string(80, ' ') + "|";

// Attribute byte of a foreground on a background.
constexpr uint8_t Colours(int fg, int bg) {
  return static_cast<uint8_t>(bg << 4 | fg);
}

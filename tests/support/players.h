// The players the tests share. A name stands for the same values in every
// test, so that what one test shows of ANN holds in the next.
#pragma once

#include <vector>

#include "support/record_bytes.h"

// Name, times played, high score, next question, last played, cumulative.
inline const TestRecord Ann{"ANN", 3, 40, 12, "1/1/91", 120};
inline const TestRecord Ben{"BEN", 5, 60, 13, "2/2/92", 300};
inline const TestRecord Cy{"CY", 0, 0, 1, "", 0};  // has not finished a game yet
inline const TestRecord Dee{"DEE", 9, 99, 14, "4/4/94", 891};
inline const TestRecord Bob{"BOB", 1, 5, 2, "1/1/99", 5};
inline const TestRecord Smith{"SMITH", 7, 250, 17, "1/2/93", 1000};
// A bell, a backspace, a line feed and a carriage return in the name, and a
// carriage return and a line feed in the date.
inline const TestRecord ControlBytes{"AB\a\b\n\rCD", 1, 2, 3, "\r\n1/1", 4};

// How generated players fill the cells of their texts.
enum class PlayerTexts {
  Full,   // names and dates fill their cells: every byte of a record counts
  Short,  // short texts over cells whose bytes differ from record to record
};

// "PLAYER 1" to "PLAYER count", each with values of its own.
std::vector<TestRecord> NumberedPlayers(int count, PlayerTexts texts);

// 500 records that hold every byte in their names, the extreme numbers,
// and length bytes above the capacity, with odd bytes behind short texts.
std::vector<TestRecord> ExtremePlayers();

// Checks on a program's screen in a pseudo-terminal that the pty test files
// share: each waits for the screen within the harness's time limit and
// prints the whole screen when it fails.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty/pty_terminal.h"

// The row comes to show text.
inline void ExpectOnRow(PtyTerminal& t, int row, std::string_view text) {
  EXPECT_TRUE(t.WaitForRowContaining(row, text))
      << "row " << row << " should show '" << text << "'\n"
      << t.ScreenDump();
}

// Answers the question on the prompt row once it stands there, then waits
// for it to go.
inline void AnswerQuestion(PtyTerminal& t, std::string_view question, std::string_view answer) {
  ExpectOnRow(t, 22, question);
  t.SendLine(answer);
  EXPECT_TRUE(t.WaitFor([&] { return t.RowText(22).find(question) == std::string::npos; }))
      << t.ScreenDump();
}

// The text of rows first to last read as running words: each row without its
// trailing blanks, the rows joined by one space.
inline std::string RowsAsWords(const PtyTerminal& t, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string line = t.RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

// The real editor under terminal types that differ from xterm in what they
// are sent and what they send: old entries with padding, st's keys, the
// 8-bit meta form of Alt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

class TerminalKinds : public ::testing::Test {
 protected:
  void Start(const std::string& term, std::vector<std::pair<std::string, std::string>> env = {}) {
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.folder = folder.Path();
    o.term = term;
    o.environment = std::move(env);
    terminal = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
  }

  void Expect(int row, std::string_view text) { ExpectOnRow(*terminal, row, text); }

  // Every row, each glyph as the emulator shows it.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(terminal->RowText(row));
    return rows;
  }

  TempFolder folder;
  std::unique_ptr<PtyTerminal> terminal;
};

// The record screen, an entry and a question, drawn under a terminal type
// whose every capability carries padding, show cell for cell what they
// show under xterm.
TEST_F(TerminalKinds, AnOldTerminalWithPaddingShowsEveryCellInItsPlace) {
  // At each step, the row that shows it is there.
  const struct {
    const char* what;
    void (*act)(PtyTerminal&);
    int row;
    const char* shown;
  } steps[] = {
      {"record screen", [](PtyTerminal&) {}, 12, "Record #1 of 2"},
      {"entry", [](PtyTerminal& t) { t.SendFunctionKey(1), t.Send("zed"); }, 4, ": zed"},
      {"question", [](PtyTerminal& t) { t.Send("\r"); }, 22, "Save this Change [y/N]"},
  };
  std::vector<std::vector<std::string>> reference;
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    Start(term);
    for (size_t i = 0; i < std::size(steps); ++i) {
      SCOPED_TRACE(steps[i].what);
      steps[i].act(*terminal);
      Expect(steps[i].row, steps[i].shown);
      if (reference.size() < std::size(steps)) {
        ASSERT_TRUE(terminal->WaitUntilInputRead());
        reference.push_back(Rows());
        continue;
      }
      EXPECT_TRUE(terminal->WaitFor([&] { return Rows() == reference[i]; }))
          << terminal->ScreenDump();
    }
    terminal->Send("\x03");
    EXPECT_EQ(terminal->WaitForExit(), 255);
    EXPECT_EQ(terminal->Output().find("$<"), std::string::npos);
  }
}

}  // namespace

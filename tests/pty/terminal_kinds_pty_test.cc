// The real editor under terminal types that differ from xterm in what they
// are sent and what they send: old entries with padding, st's keys, the
// 8-bit meta form of Alt.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "pty/terminal_types.h"
#include "support/players.h"
#include "support/process_usage.h"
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
  void Answer(std::string_view question, std::string_view answer) {
    AnswerQuestion(*terminal, question, answer);
  }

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

// The keypad is put in the mode the entry's key strings are for at start,
// and back in normal mode on every way out: after the alternate screen is
// entered and before it is left, a stop and a continue included.
TEST_F(TerminalKinds, TheKeypadModeIsSetAtStartAndResetOnEveryWayOut) {
  const std::string smkx = TerminfoString("xterm-256color", "smkx");
  const std::string rmkx = TerminfoString("xterm-256color", "rmkx");
  const std::string smcup = TerminfoString("xterm-256color", "smcup");
  const std::string rmcup = TerminfoString("xterm-256color", "rmcup");
  ASSERT_FALSE(smkx.empty() || rmkx.empty() || smcup.empty() || rmcup.empty());
  const struct {
    const char* what;
    void (*leave)(PtyTerminal&);
    int status;
  } ways[] = {
      {"Esc", [](PtyTerminal& t) { t.Send("\x1b"); }, 0},
      {"Ctrl-C", [](PtyTerminal& t) { t.Send("\x03"); }, 255},
      {"a termination signal", [](PtyTerminal& t) { kill(t.Pid(), SIGTERM); }, 255},
      {"a crash", [](PtyTerminal& t) { kill(t.Pid(), SIGABRT); }, 1000 + SIGABRT},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    Start("xterm-256color");
    const std::string& out = terminal->Output();
    size_t entered = out.find(smkx);
    ASSERT_NE(entered, std::string::npos);
    EXPECT_GT(entered, out.find(smcup));
    // Stopped and continued: given back, then taken again.
    size_t before = out.size();
    kill(terminal->Pid(), SIGTSTP);
    ASSERT_TRUE(terminal->WaitForOutput(rmkx)) << "no rmkx at the stop";
    EXPECT_LT(out.find(rmkx, before), out.find(rmcup, before));
    // The terminal is given back just before the editor stops itself; a
    // continue sent before the stop would be lost.
    ASSERT_TRUE(terminal->WaitFor([&] { return ProcessState(terminal->Pid()) == 'T'; }));
    before = out.size();
    kill(terminal->Pid(), SIGCONT);
    EXPECT_TRUE(terminal->WaitFor([&] { return out.find(smkx, before) != std::string::npos; }));
    Expect(12, "Record #1 of 2");
    before = out.size();
    way.leave(*terminal);
    EXPECT_EQ(terminal->WaitForExit(), way.status);
    size_t reset = out.find(rmkx, before);
    ASSERT_NE(reset, std::string::npos) << "no rmkx on the way out";
    EXPECT_LT(reset, out.find(rmcup, before));
    EXPECT_EQ(out.find(smkx, reset), std::string::npos);
  }
}

// st with the keypad in normal mode sends CSI P for Delete, CSI 4 ~ for End
// and CSI 4 h for Insert: under st's TERM they are st's keys, which do
// nothing at the record screen, and not PuTTY's SCO F4. Under TERM=xterm,
// where PuTTY sends it, CSI P is still F4.
TEST_F(TerminalKinds, TheTerminalTypesFamilyDecidesWhatASequenceIs) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  Start("st-256color");
  terminal->Send("\x1b[P");
  terminal->Send("\x1b[4~");
  terminal->Send("\x1b[4h");
  terminal->Send("12\r");  // what an entry opened by mistake would take
  terminal->Send("y\r");
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  Expect(8, "Times Played : 5 ");
  terminal->Send("\x1b");
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, Ben}));

  Start("xterm");
  terminal->Send("\x1b[P");
  terminal->Send("96");
  Expect(8, "Times Played : 96");
  terminal->Send("\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255);
}

// xterm by default sends Alt+digit as the digit with its high bit set: at
// the record screen that is the F-key of the digit, as ESC and the digit
// is; in an entry it is the character it is. In a UTF-8 locale and in a
// single-byte one.
TEST_F(TerminalKinds, EightBitMetaAltDigitsAreFKeysAtTheRecordScreenOnly) {
  const struct {
    const char* term;
    const char* locale;
    std::string alt7, alt1, alt8;
  } cases[] = {
      {"xterm", "C.UTF-8", "\u00b7", "\u00b1", "\u00b8"},
      {"xterm-256color", "C.UTF-8", "\u00b7", "\u00b1", "\u00b8"},
      {"xterm-256color", "C", "\xb7", "\xb1", "\xb8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " in " + c.locale);
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    Start(c.term, {{"LC_ALL", c.locale}, {"LANG", c.locale}});
    terminal->Send(c.alt7);  // F7
    Expect(12, "Record #2 of 2");
    terminal->Send(c.alt8);  // F8, with no glyph in the code page
    Expect(12, "Record #1 of 2");
    terminal->Send(c.alt1);  // F1: the name entry
    ASSERT_TRUE(terminal->WaitFor([&] { return terminal->Cell(16, 4).bg == 4; }))
        << terminal->ScreenDump();
    // Typed in the name: the character with a glyph is kept, the one
    // without is dropped, and neither opens anything.
    terminal->Send("A" + c.alt1 + c.alt8 + "B\r");
    Answer("Save this Change [y/N]", "y");
    bool utf8 = std::string(c.locale) == "C.UTF-8";
    Expect(4, utf8 ? "Players Name : A\u00b1B " : "Players Name : AB ");
    EXPECT_NE(terminal->RowText(12).find("Record #1 of 2"), std::string::npos);
    terminal->Send("\x03");
    EXPECT_EQ(terminal->WaitForExit(), 255);
  }
}

// A score typed on the numeric keypad reaches the entry as its digits. The
// editor puts the keypad in application mode with the other keys, where
// PuTTY (whatever Num Lock says) and a VT100 send each key's own sequence,
// some of which their entries name as the keypad's corners.
TEST_F(TerminalKinds, DigitsTypedOnTheKeypadAreDigits) {
  const std::string keypad1500 = "\x1bOq\x1bOu\x1bOp\x1bOp";
  for (const char* term : {"xterm-256color", "putty", "vt100"}) {
    SCOPED_TRACE(term);
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    Start(term);
    terminal->SendFunctionKey(2);
    terminal->Send(keypad1500);
    Expect(6, "Highest Score: 1500");
    terminal->Send("\x1bOM");  // the keypad's Enter
    Answer("Save this Change [y/N]", "y");
    Expect(6, "Highest Score: 1500 ");
    terminal->Send("\x03");
    EXPECT_EQ(terminal->WaitForExit(), 255) << terminal->ScreenDump();
  }
}

// The name's glyphs beyond ASCII reach the terminal as UTF-8 wherever the
// environment says the terminal takes it, also when no locale here has
// that name: macOS Terminal sends a bare LC_CTYPE=UTF-8 over SSH, and a
// user's en_US.UTF-8 may not be generated on the game's machine. A name
// that says another character set, or none, is still drawn in ASCII.
TEST_F(TerminalKinds, TheEnvironmentSayingUtf8IsEnoughForTheGlyphsBeyondAscii) {
  const struct {
    std::vector<std::pair<std::string, std::string>> env;
    const char* shown;
  } cases[] = {
      {{{"LC_ALL", ""}, {"LANG", ""}, {"LC_CTYPE", "UTF-8"}}, "Players Name : CAF\u00c9 "},
      {{{"LC_ALL", ""}, {"LANG", "xx_YY.utf8"}}, "Players Name : CAF\u00c9 "},
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "UTF-8"}}, "Players Name : CAF? "},
      {{{"LC_ALL", ""}, {"LANG", "xx_YY"}}, "Players Name : CAF? "},
  };
  for (const auto& c : cases) {
    std::string shownEnv;
    for (const auto& [name, value] : c.env) shownEnv += name + "=" + value + " ";
    SCOPED_TRACE(shownEnv);
    WriteBytes("QUIZMAR.USR", FileBytes({{.name = "CAF\x90", .timesPlayed = 1}, Ann}));
    Start("xterm-256color", c.env);
    Expect(4, c.shown);
    terminal->Send("\x1b");
    EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
  }
}

// Keys typed while the program starts and the file loads, before the
// terminal is taken, count once the record screen is up. (A large file
// takes a moment.)
TEST_F(TerminalKinds, KeysTypedBeforeTheScreenShowsAreKept) {
  WriteBytes("QUIZMAR.USR", FileBytes(NumberedPlayers(500, PlayerTexts::Full)));
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  terminal = std::make_unique<PtyTerminal>(o);
  terminal->SendFunctionKey(7);
  terminal->SendFunctionKey(7);
  terminal->SendFunctionKey(8);
  terminal->SendFunctionKey(7);
  Expect(12, "Record #3 of 500");
  terminal->Send("\x1b");
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
}

}  // namespace

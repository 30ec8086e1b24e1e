// The console on a real terminal: keys, colours, glyphs, Ctrl-C, resizing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "pty/terminal_types.h"
#include "support/process_usage.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

PtyOptions Probe(std::string term = "xterm-256color") {
  PtyOptions o;
  o.argv = {CONSOLE_PROBE_BINARY};
  o.term = std::move(term);
  return o;
}

// The key numbers the probe has shown so far.
std::string KeysShown(const PtyTerminal& t) {
  std::string all;
  for (int row = 20; row <= 25; ++row) all += t.RowText(row);
  size_t start = all.find("keys:");
  std::string keys = all.substr(start + 5);
  keys.erase(keys.find_last_not_of(' ') + 1);
  return keys;
}

class ConsolePty : public ::testing::Test {
 protected:
  void StartProbe(std::string term = "xterm-256color") {
    terminal = std::make_unique<PtyTerminal>(Probe(std::move(term)));
    ASSERT_TRUE(terminal->WaitForRowContaining(20, "keys:")) << terminal->ScreenDump();
  }
  // Sends one key and waits for the probe to show exactly these bytes.
  void ExpectKey(const std::string& what, const std::function<void()>& send,
                 const std::string& bytes) {
    std::string before = KeysShown(*terminal);
    send();
    std::string expected = before + bytes;
    // Once the key has come (a lone Esc only after the escape delay, or the
    // marker would make Alt+~ of it), a marker key shows that nothing else
    // arrived in between.
    if (!bytes.empty()) {
      EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == expected; }, 3000))
          << what << ": expected '" << expected << "' saw '" << KeysShown(*terminal) << "'";
    }
    terminal->Send("~");
    expected += " 126";
    EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == expected; }, 3000))
        << what << ": expected '" << expected << "' saw '" << KeysShown(*terminal) << "'";
  }
  std::unique_ptr<PtyTerminal> terminal;
};

TEST_F(ConsolePty, KeysArriveAsTheEditorExpectsThem) {
  StartProbe();
  auto fkey = [&](int n, VTermModifier m = VTERM_MOD_NONE) {
    return [=, this] { terminal->SendFunctionKey(n, m); };
  };
  auto key = [&](VTermKey k) { return [=, this] { terminal->SendKey(k); }; };
  auto bytes = [&](std::string s) { return [=, this] { terminal->Send(s); }; };
  const struct {
    std::string what;
    std::function<void()> send;
    std::string shown;
  } cases[] = {
      {"F1", fkey(1), " 0 59"},
      {"F2", fkey(2), " 0 60"},
      {"F5", fkey(5), " 0 63"},
      {"F10", fkey(10), " 0 68"},
      {"F11", fkey(11), " 0 133"},
      {"F12", fkey(12), " 0 134"},
      {"Shift+F1", fkey(1, VTERM_MOD_SHIFT), " 0 84"},
      {"Shift+F10", fkey(10, VTERM_MOD_SHIFT), " 0 93"},
      {"Ctrl+F1", fkey(1, VTERM_MOD_CTRL), " 0 94"},
      {"Ctrl+F7", fkey(7, VTERM_MOD_CTRL), " 0 100"},
      {"Alt+F1", fkey(1, VTERM_MOD_ALT), " 0 104"},
      {"Alt+F10", fkey(10, VTERM_MOD_ALT), " 0 113"},
      {"Up", key(VTERM_KEY_UP), " 0 72"},
      {"Down", key(VTERM_KEY_DOWN), " 0 80"},
      {"Left", key(VTERM_KEY_LEFT), " 0 75"},
      {"Right", key(VTERM_KEY_RIGHT), " 0 77"},
      {"Home", key(VTERM_KEY_HOME), " 0 71"},
      {"End", key(VTERM_KEY_END), " 0 79"},
      {"Page Up", key(VTERM_KEY_PAGEUP), " 0 73"},
      {"Page Down", key(VTERM_KEY_PAGEDOWN), " 0 81"},
      {"Insert", key(VTERM_KEY_INS), " 0 82"},
      {"Delete", key(VTERM_KEY_DEL), " 0 83"},
      {"Enter", key(VTERM_KEY_ENTER), " 13"},
      {"Backspace", key(VTERM_KEY_BACKSPACE), " 8"},
      {"Tab", key(VTERM_KEY_TAB), " 9"},
      {"lone Esc", key(VTERM_KEY_ESCAPE), " 27"},
      {"Alt+1 is F1",
       bytes("\x1b"
             "1"),
       " 0 59"},
      {"Alt+9 is F9",
       bytes("\x1b"
             "9"),
       " 0 67"},
      {"Alt+0 is F10",
       bytes("\x1b"
             "0"),
       " 0 68"},
      {"Up in normal cursor mode", bytes("\x1b[A"), " 0 72"},
      {"Home in normal cursor mode", bytes("\x1b[H"), " 0 71"},
      {"Ctrl-S", bytes("\x13"), " 19"},
      {"Ctrl-Q", bytes("\x11"), " 17"},
      {"Ctrl-Z", bytes("\x1a"), " 26"},
      {"Ctrl-A", bytes("\x01"), " 1"},
      {"letter", bytes("a"), " 97"},
      {"e acute", bytes("\xc3\xa9"), " 130"},
      {"a character not in the code page is ignored", bytes("\xe2\x82\xac"), ""},
  };
  for (const auto& c : cases) ExpectKey(c.what, c.send, c.shown);
}

TEST_F(ConsolePty, ALoneEscAnswersWithinTheShortDelay) {
  StartProbe();
  terminal->SendKey(VTERM_KEY_ESCAPE);
  // Held back for the escape delay only, not the second that is usual.
  EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == " 27"; }, 500))
      << KeysShown(*terminal);
}

// The same probe under each terminal type.
class ConsolePtyByType : public ConsolePty, public ::testing::WithParamInterface<TerminalType> {
 protected:
  void StartProbe() { ConsolePty::StartProbe(GetParam().term); }
  const std::string& Term() const { return GetParam().term; }
};

TEST_P(ConsolePtyByType, CodePageBytesShowAsTheirGlyphs) {
  StartProbe();
  const struct {
    int byte;
    const char* glyph;
  } cases[] = {{1, "☺"},   {2, "☻"},   {27, "←"},  {65, "A"},  {127, "⌂"}, {128, "Ç"},
               {130, "é"}, {155, "¢"}, {176, "░"}, {201, "╔"}, {224, "α"}, {254, "■"}};
  for (const auto& c : cases) {
    EXPECT_EQ(terminal->Cell(1 + c.byte % 32, 1 + c.byte / 32).glyph, c.glyph) << c.byte;
  }
  // No cell byte reached the terminal as a control code: the row stands
  // whole (the probe leaves out 7, 8, 10 and 13).
  EXPECT_EQ(terminal->RowText(1), " ☺☻♥♦♣♠  ○ ♂♀ ♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" + std::string(48, ' '))
      << terminal->ScreenDump();
}

TEST_P(ConsolePtyByType, ColoursFollowThePcPaletteByTheTerminalsColours) {
  StartProbe();
  // PC colour order against the terminal's: blue 1 is the terminal's 4, etc.
  const int terminalIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  bool eight = GetParam().colours < 16;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      VisibleCell cell = terminal->Cell(1 + fg, 10 + bg);
      EXPECT_EQ(cell.glyph, "X");
      // On 8 colours the bright ones are the dark ones in bold.
      EXPECT_EQ(cell.fg, eight ? terminalIndex[fg & 7] : terminalIndex[fg])
          << "fg " << fg << " bg " << bg;
      EXPECT_EQ(cell.bg, terminalIndex[bg]) << "fg " << fg << " bg " << bg;
      EXPECT_EQ(cell.bold, eight && fg >= 8) << "fg " << fg << " bg " << bg;
    }
  }
  // Black is black, never the terminal's default background, blanks too.
  EXPECT_EQ(terminal->Cell(70, 5).bg, 0);
  EXPECT_EQ(terminal->Cell(80, 25).bg, 0);
}

// The shell's modes are back, and so is its screen: off the alternate
// screen where the terminal has one.
void ExpectRestored(PtyTerminal& t, const std::string& term) {
  struct termios modes = t.Modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ISIG);
  EXPECT_TRUE(modes.c_oflag & OPOST);
  std::string enter = TerminfoString(term, "smcup");
  std::string leave = TerminfoString(term, "rmcup");
  const std::string& out = t.Output();
  if (enter.empty()) {
    EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);
    return;
  }
  size_t entered = out.rfind(enter);
  size_t left = out.rfind(leave);
  ASSERT_NE(entered, std::string::npos);
  EXPECT_NE(left, std::string::npos);
  EXPECT_GT(left, entered);
}

TEST_P(ConsolePtyByType, CtrlCEndsWithStatus255AndARestoredTerminal) {
  StartProbe();
  terminal->Send("ab");
  terminal->Send("\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255);
  ExpectRestored(*terminal, Term());
  // The terminal's own output processing adds a carriage return before
  // the line feed.
  EXPECT_NE(terminal->Output().find("^C\r\r\n"), std::string::npos);
  // What is left: the shell's own screen with "^C" where its cursor was, or,
  // with no alternate screen, the probe's last screen with "^C" written on
  // the last row, whose line feed then scrolls it up by one.
  if (TerminfoString(Term(), "rmcup").empty()) {
    EXPECT_EQ(terminal->RowText(19).substr(0, 7), "keys:^C") << terminal->ScreenDump();
    EXPECT_EQ(terminal->RowText(24).substr(0, 3), "^C ") << terminal->ScreenDump();
  } else {
    EXPECT_EQ(terminal->RowText(1).substr(0, 3), "^C ") << terminal->ScreenDump();
    EXPECT_EQ(terminal->RowText(10), std::string(80, ' ')) << terminal->ScreenDump();
  }
}

// A suite of its own: a process that aborts on purpose leaves its memory
// behind, so tools/run-valgrind leaves this suite out.
class ConsoleCrashPty : public ConsolePtyByType {};

TEST_P(ConsoleCrashPty, ACrashOrAnUncaughtExceptionStillRestoresTheTerminal) {
  for (std::string key : {"!", "?"}) {
    SCOPED_TRACE(key);
    StartProbe();
    terminal->Send(key);
    EXPECT_EQ(terminal->WaitForExit(), 1000 + SIGABRT);
    ExpectRestored(*terminal, Term());
  }
}

TEST_P(ConsolePtyByType, SignalsFromOutsideTakeTheBreakPath) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    StartProbe();
    kill(terminal->Pid(), sig);
    EXPECT_EQ(terminal->WaitForExit(), 255);
    ExpectRestored(*terminal, Term());
  }
}

TEST_P(ConsolePtyByType, AResizeRedrawsInFullAndLosesNoInput) {
  StartProbe();
  terminal->Send("a");
  EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == " 97"; }));
  size_t before = terminal->Output().size();
  terminal->Resize(100, 30);
  terminal->Send("b");
  EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == " 97 98"; }))
      << terminal->ScreenDump();
  // Cleared and drawn again, the code page rows as before.
  EXPECT_NE(terminal->Output().find(TerminfoString(Term(), "clear"), before), std::string::npos);
  EXPECT_EQ(terminal->Cell(1 + 130 % 32, 1 + 130 / 32).glyph, "é");
  EXPECT_EQ(terminal->Cell(1, 10 + 1).bg, 4);
  // The columns and rows beyond the model's 80 x 25 are left blank.
  EXPECT_EQ(terminal->RowText(26), std::string(100, ' '));
}

TEST_P(ConsolePtyByType, ATooSmallWindowAsksForALargerOne) {
  StartProbe();
  terminal->Resize(60, 20);
  // Rows broken between words, the way out after the request.
  EXPECT_TRUE(terminal->WaitFor([&] {
    return RowsAsWords(*terminal, 1, 4) ==
           "Please make this window at least 80 columns wide and 22 rows high (it is 60 x 20). "
           "Esc leaves if nothing was changed; Ctrl-C stops without saving.";
  })) << terminal->ScreenDump();
  EXPECT_EQ(terminal->RowText(1).substr(0, 60),
            "Please make this window at least 80 columns wide and 22 rows");
  // Too small for both: the way out is what shows.
  terminal->Resize(20, 4);
  EXPECT_TRUE(terminal->WaitFor([&] {
    return RowsAsWords(*terminal, 1, 4) ==
           "Esc leaves if nothing was changed; Ctrl-C stops without saving.";
  })) << terminal->ScreenDump();
  terminal->Resize(60, 20);
  EXPECT_TRUE(terminal->WaitForRowContaining(1, "Please make this window"))
      << terminal->ScreenDump();
  // Keys typed while the notice hides the screen are dropped.
  terminal->Send("a");
  ASSERT_TRUE(terminal->WaitUntilInputRead());
  terminal->Resize(80, 24);
  // A key sent at once could be read before the resize reaches the program
  // (a loaded machine, valgrind), and so still under the notice.
  EXPECT_TRUE(terminal->WaitFor([&] { return terminal->Cell(1, 10 + 1).bg == 4; }))
      << terminal->ScreenDump();  // the colour rows are back
  terminal->Send("b");
  EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == " 98"; }))
      << terminal->ScreenDump();
  // Row 25 of the model is not drawn on 24 rows: nothing scrolled.
  EXPECT_EQ(terminal->Cell(2, 1).glyph, "☺") << terminal->ScreenDump();
}

TEST_P(ConsolePtyByType, TheBellRingsOnce) {
  StartProbe();
  size_t before = terminal->Output().size();
  terminal->Send("\x07");
  EXPECT_TRUE(terminal->WaitFor([&] { return KeysShown(*terminal) == " 7"; }));
  std::string after = terminal->Output().substr(before);
  std::string bell = TerminfoString(Term(), "bel");
  ASSERT_FALSE(bell.empty());
  size_t at = after.find(bell);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(after.find(bell, at + 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Types, ConsolePtyByType, ::testing::ValuesIn(TerminalTypes()),
                         [](const auto& info) { return TestNameOf(info.param.term); });
INSTANTIATE_TEST_SUITE_P(Types, ConsoleCrashPty, ::testing::ValuesIn(TerminalTypes()),
                         [](const auto& info) { return TestNameOf(info.param.term); });

TEST_F(ConsolePty, WaitingForAKeySleeps) {
  StartProbe();
  long before = CpuTicks(terminal->Pid());
  // Not a timing test: a waiting loop that spins would use all of this second.
  terminal->WaitFor([] { return false; }, 1000);
  long used = CpuTicks(terminal->Pid()) - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 10) << "ticks used while idle";
}

TEST(ConsoleNoTerminal, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeTheFile) {
  // An entry without cup, made for the test.
  TempFolder folder;
  std::string terminfo = (folder.Path() / "terminfo").string();
  std::ofstream(folder.Path() / "nocup.src")
      << "nocup|a terminal without cursor addressing,\n\tam, cols#80, lines#24, bel=^G, "
         "cr=\\r, cud1=\\n,\n";
  ASSERT_EQ(std::system(("tic -o " + terminfo + " " + (folder.Path() / "nocup.src").string() +
                         " 2>/dev/null")
                            .c_str()),
            0);
  const struct {
    std::string term;
    std::string sentence;
  } cases[] = {
      {"nosuchterm", "usredit: the terminal type \"nosuchterm\" is not known here.\r\n"},
      {"dumb", "usredit: the terminal type \"dumb\" cannot place the cursor.\r\n"},
      {"nocup", "usredit: the terminal type \"nocup\" cannot place the cursor.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.folder = folder.Path();  // no QUIZMAR.USR: the file is never reached
    o.term = c.term;
    o.environment = {{"TERMINFO", terminfo}};
    PtyTerminal t(o);
    EXPECT_EQ(t.WaitForExit(), 1);
    EXPECT_EQ(t.Output(), c.sentence);
  }
}

TEST(ConsoleNoTerminal, RefusesToRunWithoutATerminal) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    execl(USREDIT_BINARY, USREDIT_BINARY, nullptr);
    _exit(121);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "usredit: standard input and output must be a terminal.\n");
}

}  // namespace

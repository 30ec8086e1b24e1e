// The real editor on a real user file in a real pseudo-terminal, used as an
// operator would use it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "pty/terminal_types.h"
#include "support/child_process.h"
#include "support/players.h"
#include "support/process_usage.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class EditorPty : public ::testing::Test {
 protected:
  void Given(const std::vector<TestRecord>& players) {
    WriteBytes("QUIZMAR.USR", FileBytes(players));
  }

  void Start(std::function<void()> inChild = nullptr, std::string term = "xterm-256color") {
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.folder = folder.Path();
    o.term = std::move(term);
    o.inChild = std::move(inChild);
    terminal = std::make_unique<PtyTerminal>(o);
  }

  void StartAndWaitForRecord1() {
    Start();
    ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
  }

  void Expect(int row, std::string_view text) { ExpectOnRow(*terminal, row, text); }

  void Answer(std::string_view question, std::string_view answer) {
    AnswerQuestion(*terminal, question, answer);
  }

  TempFolder folder;
  std::unique_ptr<PtyTerminal> terminal;
};

// The editor under each terminal type.
class EditorPtyByType : public EditorPty, public ::testing::WithParamInterface<TerminalType> {
 protected:
  void StartAndWaitForRecord1() {
    Start(nullptr, GetParam().term);
    ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
  }
  // A bright terminal colour (8 to 15) as the terminal type shows it.
  void ExpectColour(const VisibleCell& cell, int colour) {
    bool eight = GetParam().colours < 16;
    EXPECT_EQ(cell.fg, eight ? colour - 8 : colour) << terminal->ScreenDump();
    EXPECT_EQ(cell.bold, eight) << terminal->ScreenDump();
  }
};

TEST_P(EditorPtyByType, BrowseMarkOneDeletedWriteBackAndLeave) {
  Given({Ann, Ben, Cy, Dee});
  StartAndWaitForRecord1();
  Expect(4, "Players Name : ANN");
  VisibleCell title = terminal->Cell(22, 1);
  EXPECT_EQ(title.glyph, "-");
  ExpectColour(title, 9);                   // light red
  EXPECT_EQ(title.bg, 0);                   // black, not the terminal's default
  EXPECT_EQ(terminal->Cell(70, 20).bg, 0);  // blanks too
  ExpectColour(terminal->Cell(1, 4), 10);   // light green label
  ExpectColour(terminal->Cell(16, 4), 15);  // white value

  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 4");
  terminal->SendFunctionKey(7);
  Expect(12, "Record #3 of 4");
  terminal->SendFunctionKey(8);
  Expect(12, "Record #2 of 4");
  Expect(4, "Players Name : BEN");

  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  Expect(2, "DELETED");
  ExpectColour(terminal->Cell(37, 2), 11);  // yellow is the terminal's bright yellow

  terminal->SendFunctionKey(10);
  Answer("ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(DescribeRecords(ReadBytes(folder.Path() / "QUIZMAR.USR")),
            DescribeRecords({Ann, Cy, Dee}));

  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(DescribeRecords(ReadBytes(folder.Path() / "QUIZMAR.USR")),
            DescribeRecords({Ann, Cy, Dee}));
  EXPECT_TRUE(StrayFiles().empty());
}

TEST_P(EditorPtyByType, EachUpdateIsOneWrite) {
  Given({Ann, Ben});
  std::string trace = (folder.Path() / "writes.trace").string();
  PtyOptions o;
  // Every call that can write, of the editor alone.
  o.argv = {"/usr/bin/strace",
            "-qq",
            "-e",
            "trace=write,writev,pwrite64,pwritev,pipe,pipe2",
            "-e",
            "signal=none",
            "-o",
            trace,
            USREDIT_BINARY};
  o.folder = folder.Path();
  o.term = GetParam().term;
  o.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // the leak check cannot run traced
  terminal = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of 2", 20000))
      << terminal->ScreenDump();
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  terminal->SendFunctionKey(8);
  Expect(12, "Record #1 of 2");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(20000), 0);
  std::ifstream in(trace);
  // The editor makes no pipe; the sanitizers of a test build make one and
  // write to it to probe memory before a checked virtual call. Those
  // writes are theirs, not the editor's.
  std::vector<std::string> writes;
  std::vector<std::string> probePipes;
  std::smatch pipe;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, pipe, std::regex("^pipe2?\\(\\[(\\d+), (\\d+)\\]"))) {
      probePipes.push_back(pipe[2].str());
      continue;
    }
    std::smatch call;
    if (!std::regex_search(line, call, std::regex("^(write|writev|pwrite64|pwritev)\\((\\d+),")))
      continue;
    if (std::find(probePipes.begin(), probePipes.end(), call[2].str()) != probePipes.end())
      continue;
    writes.push_back(line);
  }
  // The first screen, F7, F8, the cleared screen at the end, and giving the
  // terminal back: one write each, all to the terminal.
  ASSERT_EQ(writes.size(), 5u) << [&] {
    std::string all;
    for (const auto& w : writes) all += w.substr(0, 100) + "\n";
    return all;
  }();
  for (const auto& w : writes) EXPECT_EQ(w.rfind("write(1, ", 0), 0u) << w.substr(0, 100);
}

INSTANTIATE_TEST_SUITE_P(Types, EditorPtyByType, ::testing::ValuesIn(TerminalTypes()),
                         [](const auto& info) { return TestNameOf(info.param.term); });

TEST_F(EditorPty, NothingChangedLeavesTheFileByteForByte) {
  auto bytes = FileBytes({Ann, Ben});
  bytes.insert(bytes.end(), {9, 8, 7});  // trailing bytes survive when nothing is written
  WriteBytes("QUIZMAR.USR", bytes);
  StartAndWaitForRecord1();
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_EQ(ReadBytes(folder.Path() / "QUIZMAR.USR"), bytes);
}

TEST_F(EditorPty, EscAfterAChangeOffersTheWriteBack) {
  for (std::string answer : {"n", "Y"}) {
    SCOPED_TRACE(answer);
    Given({Ann, Ben});
    StartAndWaitForRecord1();
    terminal->SendFunctionKey(9);
    Answer("Delete This Record [y/N]", "y");
    terminal->SendKey(VTERM_KEY_ESCAPE);
    Expect(22, "ReWrite .USR File  [y/N]");
    terminal->SendLine(answer);
    EXPECT_EQ(terminal->WaitForExit(), 0);
    EXPECT_EQ(DescribeRecords(ReadBytes(folder.Path() / "QUIZMAR.USR")),
              answer == "n" ? DescribeRecords({Ann, Ben}) : DescribeRecords({Ben}));
  }
}

TEST_F(EditorPty, EveryFieldEditorReachesTheFile) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");

  const struct {
    int key;
    const char* line;
  } edits[] = {{1, "karl m\xc3\xbcller"}, {5, "12/25/26"}, {2, "  500"}, {3, "$1F"}, {4, "+42"},
               {6, "2147483647"}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.line);
    terminal->SendFunctionKey(e.key);
    EXPECT_TRUE(terminal->WaitFor([&] {
      return terminal->Cell(16, 4).bg == 4 || terminal->Cell(16, 5).bg == 4 ||
             terminal->Cell(16, 6).bg == 4 || terminal->Cell(16, 7).bg == 4 ||
             terminal->Cell(16, 8).bg == 4 || terminal->Cell(16, 9).bg == 4;
    })) << terminal->ScreenDump();
    terminal->SendLine(e.line);
    Answer("Save this Change [y/N]", "y");
  }
  Expect(4, "Players Name : KARL MüLLER");
  Expect(10, "Average Score: 12483");  // 2147483647 / 42 = 51130563, as 16 bits

  terminal->SendFunctionKey(10);
  Answer("ReWrite .USR File  [y/N]", "y");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);

  // The edited texts fill their fields, so every byte of record 2 is known.
  TestRecord edited{"KARL M\x81LLER" + std::string(14, ' '), 42, 500, 31, "12/25/26", 2147483647};
  auto file = ReadBytes(folder.Path() / "QUIZMAR.USR");
  ASSERT_EQ(file.size(), 90u);
  EXPECT_EQ(std::vector<unsigned char>(file.begin() + 45, file.end()), RecordBytes(edited));
  EXPECT_EQ(DescribeRecords(std::vector<unsigned char>(file.begin(), file.begin() + 45)),
            DescribeRecords({Ann}));
}

TEST_F(EditorPty, EscWhileTypingClearsTheEntry) {
  Given({Ann});
  StartAndWaitForRecord1();
  terminal->SendFunctionKey(1);
  terminal->Send("abc");
  Expect(4, "Players Name : abc");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_TRUE(terminal->WaitFor([&] { return terminal->Cell(16, 4).glyph == " "; }))
      << terminal->ScreenDump();
  EXPECT_EQ(terminal->Cell(16, 4).bg, 4);  // still the blue field
  terminal->SendKey(VTERM_KEY_ENTER);      // an empty entry changes nothing
  Expect(4, "Players Name : ANN");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);  // no write-back offer
  EXPECT_EQ(ReadBytes(folder.Path() / "QUIZMAR.USR"), FileBytes({Ann}));
}

TEST_F(EditorPty, AltDigitsStandInForTheFunctionKeys) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  terminal->Send(
      "\x1b"
      "7");  // Alt+7: F7
  Expect(12, "Record #2 of 2");
  terminal->Send(
      "\x1b"
      "9");  // Alt+9: F9
  Expect(22, "Delete This Record [y/N]");
  terminal->SendLine("n");
  terminal->Send(
      "\x1b"
      "0");  // Alt+0: F10
  Answer("ReWrite .USR File  [y/N]", "n");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

// Sequences the TERM entry does not list: PuTTY's F1 under TERM=xterm,
// Alt+x, a CSI sequence that names no key. None of them is an Esc.
TEST_F(EditorPty, SequencesOutsideTheEntryAreNeverAnEsc) {
  const std::string puttyF1 = "\x1b[11~", altX = "\x1bx", unknownCsi = "\x1b[99~";
  Given({Ann, Ben});
  Start(nullptr, "xterm");
  ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of 2")) << terminal->ScreenDump();
  // The record screen stays: F7 after them still steps forward.
  terminal->Send(altX);
  terminal->Send(unknownCsi);
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  terminal->SendFunctionKey(8);
  Expect(12, "Record #1 of 2");

  // PuTTY's F1 is F1; inside the line they change nothing.
  terminal->Send(puttyF1);
  EXPECT_TRUE(terminal->WaitFor([&] { return terminal->Cell(16, 4).bg == 4; }))
      << terminal->ScreenDump();
  terminal->Send("ab");
  terminal->Send(altX);
  terminal->Send(unknownCsi);
  terminal->Send(puttyF1);
  terminal->Send("c");
  Expect(4, "Players Name : abc ");
  terminal->Send("\r");
  Expect(22, "Save this Change [y/N]");
  // At the prompt too.
  terminal->Send("y");
  terminal->Send(altX);
  terminal->Send(unknownCsi);
  terminal->Send("\r");
  Expect(4, "Players Name : ABC ");

  // After the change they do not bring up the exit offer.
  terminal->Send(altX);
  terminal->Send(unknownCsi);
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  EXPECT_EQ(terminal->Output().find("ReWrite"), std::string::npos) << terminal->ScreenDump();
  EXPECT_TRUE(terminal->Running());

  terminal->SendKey(VTERM_KEY_ESCAPE);
  Answer("ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(terminal->WaitForExit(), 0);
  TestRecord changed = Ann;
  changed.name = "ABC" + std::string(22, ' ');
  EXPECT_EQ(DescribeRecords(ReadBytes(folder.Path() / "QUIZMAR.USR")),
            DescribeRecords({changed, Ben}));
}

TEST_F(EditorPty, NamesShowTheirCodePageGlyphsAndNeverControlTheTerminal) {
  Given(
      {{"\x01\x1b[2J\x9b"
        "31m\x82\x7f",
        1, 1, 1, "\x1b]0;x\x07", 1}});
  StartAndWaitForRecord1();
  Expect(4, "Players Name : ☺←[2J¢31mé⌂");
  EXPECT_EQ(terminal->Cell(16, 4).fg, 15);
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

TEST_F(EditorPty, ControlBytesInANameShowAsGlyphsAndRingNoBell) {
  Given({ControlBytes, Ben});
  StartAndWaitForRecord1();
  Expect(4, "Players Name : AB•◘◙♪CD");
  Expect(5, "Last Played  : ♪◙1/1");
  Expect(6, "Highest Score: 2");
  Expect(12, "Record #1 of 2");
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  Expect(4, "Players Name : BEN◘◙♪CD");
  EXPECT_EQ(terminal->Output().find('\a'), std::string::npos);
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

TEST_F(EditorPty, CtrlCAtAPromptLeavesTheFileAndEndsWith255) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  terminal->SendFunctionKey(10);
  Expect(22, "ReWrite .USR File  [y/N]");
  terminal->Send("y\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255);
  EXPECT_EQ(ReadBytes(folder.Path() / "QUIZMAR.USR"), FileBytes({Ann, Ben}));
  EXPECT_TRUE(terminal->Modes().c_lflag & ECHO);
}

TEST_F(EditorPty, CtrlCAtEveryPromptAndInEveryEditorWritesNothing) {
  const struct {
    const char* what;
    std::function<void(PtyTerminal&)> reach;
    int row;  // where it shows that the program got there
    const char* shown;
  } places[] = {
      {"delete prompt", [](PtyTerminal& t) { t.SendFunctionKey(9); }, 22, "[y/N]"},
      {"rewrite prompt", [](PtyTerminal& t) { t.SendFunctionKey(10); }, 22, "[y/N]"},
      {"exit offer", [](PtyTerminal& t) { t.SendKey(VTERM_KEY_ESCAPE); }, 22, "ReWrite"},
      {"save prompt", [](PtyTerminal& t) { t.SendFunctionKey(2), t.SendLine("7"); }, 22, "[y/N]"},
      {"name entry", [](PtyTerminal& t) { t.SendFunctionKey(1), t.Send("zed"); }, 4, ": zed"},
      {"date entry", [](PtyTerminal& t) { t.SendFunctionKey(5), t.Send("1/1"); }, 5, ": 1/1"},
      {"high score entry", [](PtyTerminal& t) { t.SendFunctionKey(2), t.Send("98"); }, 6, ": 98"},
      {"cumulative entry", [](PtyTerminal& t) { t.SendFunctionKey(6), t.Send("97"); }, 7, ": 97"},
      {"times played entry", [](PtyTerminal& t) { t.SendFunctionKey(4), t.Send("96"); }, 8, ": 96"},
      {"next question entry", [](PtyTerminal& t) { t.SendFunctionKey(3), t.Send("95"); }, 9,
       ": 95"},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    Given({Ann, Ben});
    auto before = ReadBytes("QUIZMAR.USR");
    // A confirmed change first, so that there is something to lose.
    StartAndWaitForRecord1();
    terminal->SendFunctionKey(4);
    terminal->SendLine("33");
    Answer("Save this Change [y/N]", "y");
    Expect(8, "Times Played : 33");
    place.reach(*terminal);
    Expect(place.row, place.shown);
    terminal->Send("\x03");
    EXPECT_EQ(terminal->WaitForExit(), 255);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
    EXPECT_TRUE(terminal->Modes().c_lflag & ECHO);
  }
}

TEST_F(EditorPty, AfterAStopAndContinueTheTerminalIsTakenBackAndKeysWork) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  kill(terminal->Pid(), SIGSTOP);
  ASSERT_TRUE(terminal->WaitFor([&] { return ProcessState(terminal->Pid()) == 'T'; }));
  // Meanwhile a shell takes the terminal: its line mode, with echo.
  struct termios shell = terminal->Modes();
  shell.c_lflag |= ICANON | ECHO | ISIG;
  shell.c_iflag |= ICRNL;
  terminal->SetModes(shell);
  size_t before = terminal->Output().size();
  kill(terminal->Pid(), SIGCONT);
  // The alternate screen again, and the screen drawn in full.
  EXPECT_TRUE(terminal->WaitFor([&] {
    std::string after = terminal->Output().substr(before);
    return after.find("\x1b[?1049h") != std::string::npos &&
           after.find("Quizmar Userfile Editor") != std::string::npos;
  })) << terminal->Output().substr(before);
  EXPECT_FALSE(terminal->Modes().c_lflag & ICANON);
  // F7 and Esc act at once, with no Enter behind them.
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  EXPECT_TRUE(terminal->Modes().c_lflag & ICANON);
}

TEST_F(EditorPty, AHangUpEndsTheEditorEvenWhenTheTerminalTakesNoOutput) {
  Given({Ann, Ben});
  auto before = ReadBytes("QUIZMAR.USR");
  // screen has no back-colour erase, so each full redraw writes every cell.
  Start(nullptr, "screen");
  ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
  // The terminal stops reading. Each resize brings a full redraw of some
  // 2 KB: a hundred of them are far more than the pseudo-terminal holds.
  auto waitWithoutReading = [&](const std::function<bool()>& condition) {
    for (int i = 0; i < 200 && !condition(); ++i) poll(nullptr, 0, 5);
    return condition();
  };
  for (int i = 0; i < 100; ++i) {
    long calls = WriteCalls(terminal->Pid());
    terminal->ResizeWindowOnly(80 + i % 2, 25);
    waitWithoutReading([&] { return WriteCalls(terminal->Pid()) > calls; });
  }
  ASSERT_GE(terminal->UnreadOutput(), 4095);  // all the reading side reports
  kill(terminal->Pid(), SIGHUP);
  // Not a test of speed: a write that blocks would never end at all.
  EXPECT_EQ(terminal->WaitForExitWithoutReading(1000), 255);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
}

TEST_F(EditorPty, AfterAStalledExitTheNextProgramInTheShellReadsTheTerminal) {
  Given({Ann, Ben});
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    PtyOptions o;
    // The shell runs the editor, then a program that reads the terminal.
    o.argv = {"/bin/sh", "-c", "\"$0\"; read line; echo \"got:$line\"", USREDIT_BINARY};
    o.folder = folder.Path();
    o.term = "screen";
    terminal = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
    pid_t editor = FirstChildOf(terminal->Pid());
    ASSERT_GT(editor, 0);
    auto waitWithoutReading = [&](const std::function<bool()>& condition) {
      for (int i = 0; i < 200 && !condition(); ++i) poll(nullptr, 0, 5);
      return condition();
    };
    for (int i = 0; i < 100; ++i) {
      long calls = WriteCalls(editor);
      terminal->ResizeWindowOnly(80 + i % 2, 25);
      waitWithoutReading([&] { return WriteCalls(editor) > calls; });
    }
    ASSERT_GE(terminal->UnreadOutput(), 4095);
    kill(editor, sig);
    ASSERT_TRUE(waitWithoutReading([&] { return FirstChildOf(terminal->Pid()) != editor; }));
    // The terminal reads again; the program after the editor gets a line.
    terminal->SendLine("hello");
    EXPECT_TRUE(terminal->WaitForOutput("got:hello")) << terminal->Output().substr(
        terminal->Output().size() > 400 ? terminal->Output().size() - 400 : 0);
    EXPECT_EQ(terminal->WaitForExit(), 0);
  }
}

TEST_F(EditorPty, KeysTypedUnderTheSmallWindowNoticeDoNothing) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  terminal->Resize(60, 20);
  ASSERT_TRUE(terminal->WaitForRowContaining(1, "Please make this window"))
      << terminal->ScreenDump();
  // F9 and y would delete the record nobody can see; F7 would step.
  terminal->SendFunctionKey(9);
  terminal->SendLine("y");
  terminal->SendFunctionKey(7);
  ASSERT_TRUE(terminal->WaitUntilInputRead());
  terminal->Resize(80, 25);
  Expect(12, "Record #1 of 2");
  EXPECT_EQ(terminal->RowText(2).find("DELETED"), std::string::npos) << terminal->ScreenDump();
  EXPECT_EQ(terminal->RowText(22), std::string(80, ' ')) << terminal->ScreenDump();
  // Ctrl-C still ends it there.
  terminal->Resize(60, 20);
  ASSERT_TRUE(terminal->WaitForRowContaining(1, "Please make this window"))
      << terminal->ScreenDump();
  terminal->Send("\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, Ben}));
}

// The notice says how to get out; Esc gets out when nothing changed, and
// after a change waits for the full screen, where the write-back is offered.
TEST_F(EditorPty, EscUnderTheSmallWindowNoticeLeavesOnlyWhenNothingChanged) {
  auto noticeShown = [&] {
    std::string text = RowsAsWords(*terminal, 1, 3);
    return text.find("Please make this window") == 0 &&
           text.find("Esc leaves if nothing was changed; Ctrl-C stops without saving.") !=
               std::string::npos;
  };
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  terminal->Resize(60, 20);
  ASSERT_TRUE(terminal->WaitFor(noticeShown)) << terminal->ScreenDump();
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, Ben}));

  StartAndWaitForRecord1();
  terminal->SendFunctionKey(4);
  terminal->SendLine("33");
  Answer("Save this Change [y/N]", "y");
  Expect(8, "Times Played : 33");
  terminal->Resize(60, 20);
  ASSERT_TRUE(terminal->WaitFor(noticeShown)) << terminal->ScreenDump();
  terminal->SendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal->WaitUntilInputRead());
  ASSERT_TRUE(terminal->Running());
  terminal->Resize(80, 25);
  Expect(8, "Times Played : 33");
  EXPECT_EQ(terminal->RowText(22), std::string(80, ' ')) << terminal->ScreenDump();
  // The Esc was dropped, not kept for the full screen: this one offers.
  terminal->SendKey(VTERM_KEY_ESCAPE);
  Expect(22, "[y/N]");
  terminal->Send("\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, Ben}));
}

TEST_F(EditorPty, AHugeWindowNeitherCrashesNorTakesMemoryForItself) {
  Given({Ann, Ben});
  StartAndWaitForRecord1();
  long peakBefore = PeakMemoryKiB(terminal->Pid());
  size_t sent = terminal->Output().size();
  // More than 2^31 cells. The emulator keeps its 80 x 25 screen.
  terminal->ResizeWindowOnly(46341, 46341);
  // The full redraw that a resize brings.
  EXPECT_TRUE(terminal->WaitFor([&] {
    return terminal->Output().find("Quizmar Userfile Editor", sent) != std::string::npos;
  })) << terminal->ScreenDump();
  ASSERT_TRUE(terminal->Running());
  // The screen model is drawn in its 80 x 25, nothing more: a buffer for
  // the window would take gigabytes.
  EXPECT_LT(PeakMemoryKiB(terminal->Pid()) - peakBefore, 1024);
  terminal->Resize(80, 25);
  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 2");
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

struct StartFailure {
  const char* what;
  std::function<void()> prepare;
  std::function<void()> inChild;
  const char* report;
  int status;
  const char* sentence;
};

TEST_F(EditorPty, StartFailuresStopWithTheRunTimeErrorReport) {
  const StartFailure cases[] = {
      {"missing file", [] {}, nullptr, "Runtime error 002 at 0001:0010.", 2,
       "usredit: QUIZMAR.USR was not found in the current folder."},
      {"a folder by that name", [] { fs::create_directory("QUIZMAR.USR"); }, nullptr,
       "Runtime error 005 at 0001:0010.", 5, "Is a directory"},
      {"an empty file", [] { WriteBytes("QUIZMAR.USR", {}); }, nullptr,
       "Runtime error 100 at 0001:0040.", 100, "it holds no whole record"},
      {"too many records",
       [] { WriteBytes("QUIZMAR.USR", std::vector<unsigned char>(501 * 45, 0)); }, nullptr,
       "Runtime error 008 at 0001:0028.", 8, "holds 501 records; this editor takes at most 500"},
      {"a file that may not be written",
       [] {
         WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
         chmod("QUIZMAR.USR", 0444);
       },
       [] {
         if (geteuid() == 0 && !DropToNobody()) _exit(99);
       },
       "Runtime error 005 at 0001:0010.", 5, "Permission denied"},
      {"a current folder that was removed",
       [] {
         fs::create_directory("gone");
         WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
       },
       [] {
         if (chdir("gone") != 0 || rmdir("../gone") != 0) _exit(98);
       },
       "Runtime error 003 at 0001:0010.", 3, "the current folder no longer exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("QUIZMAR.USR");
    c.prepare();
    auto before = fs::exists("QUIZMAR.USR") && fs::is_regular_file("QUIZMAR.USR")
                      ? ReadBytes("QUIZMAR.USR")
                      : std::vector<unsigned char>{};
    Start(c.inChild);
    EXPECT_EQ(terminal->WaitForExit(), c.status);
    const std::string& out = terminal->Output();
    size_t report = out.find(std::string(c.report) + "\r");
    ASSERT_NE(report, std::string::npos) << out;
    // The terminal was never taken: no alternate screen, no clearing, no
    // mode, nothing but the report and the sentence.
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find(c.sentence, report), std::string::npos) << out;
    EXPECT_TRUE(terminal->Modes().c_lflag & ECHO);
    if (fs::is_regular_file("QUIZMAR.USR")) {
      EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
    }
  }
}

TEST_F(EditorPty, AReadOnlyFileSystemIsWriteProtected) {
  Given({Ann});
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only view of the folder";
  int probe = RunInChild([] { return unshare(CLONE_NEWNS); });
  if (probe != 0) GTEST_SKIP() << "no mount namespaces here";
  std::string path = folder.Path();
  Start([path] {
    // A read-only view of the folder, seen only by the editor.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) ||
        mount(path.c_str(), path.c_str(), "none", MS_BIND, nullptr) ||
        mount("none", path.c_str(), "none", MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr))
      _exit(97);
    if (chdir(path.c_str()) != 0) _exit(96);
  });
  EXPECT_EQ(terminal->WaitForExit(), 150);
  EXPECT_NE(terminal->Output().find("Runtime error 150 at 0001:0010.\r"), std::string::npos)
      << terminal->Output();
  EXPECT_NE(terminal->Output().find("Read-only file system"), std::string::npos);
}

TEST_F(EditorPty, AFullDiskAtWriteBackStopsWith101AndKeepsTheOldFile) {
  std::vector<TestRecord> players(20, Ben);
  players[0] = Ann;
  Given(players);
  auto before = ReadBytes("QUIZMAR.USR");
  Start([] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {45 * 3, 45 * 3};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of 20")) << terminal->ScreenDump();
  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  terminal->SendFunctionKey(10);
  Expect(22, "ReWrite .USR File  [y/N]");
  terminal->SendLine("y");
  EXPECT_EQ(terminal->WaitForExit(), 101);
  EXPECT_NE(terminal->Output().find("Runtime error 101 at 0002:0030.\r"), std::string::npos)
      << terminal->Output();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  EXPECT_TRUE(StrayFiles().empty());
}

}  // namespace

namespace {

// A small tmpfs mounted on a folder for the length of a test.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Fills what is left, so that the next write fails.
  void Fill() const {
    std::vector<char> block(4096, 'x');
    FILE* filler = std::fopen((at_ / "filler").c_str(), "wb");
    if (filler == nullptr) return;
    std::setvbuf(filler, nullptr, _IONBF, 0);
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (std::fwrite(block.data(), 1, 1, filler) == 1) {
    }
    std::fclose(filler);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST_F(EditorPty, AFullDiskAtTheWriteBackLeavesTheChangesInACopyNamedOnStandardError) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  SmallFileSystem disk(folder.Path() / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
  RescueFolder rescue;  // TMPDIR for the editor, which inherits it
  std::vector<TestRecord> players(100, Ben);
  players[0] = Ann;
  WriteBytes(folder.Path() / "disk" / "QUIZMAR.USR", FileBytes(players));
  const auto before = ReadBytes(folder.Path() / "disk" / "QUIZMAR.USR");
  disk.Fill();

  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path() / "disk";
  terminal = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of 100")) << terminal->ScreenDump();
  terminal->SendFunctionKey(9);
  Answer("Delete This Record [y/N]", "y");
  terminal->SendFunctionKey(10);
  Expect(22, "ReWrite .USR File  [y/N]");
  terminal->SendLine("y");
  EXPECT_EQ(terminal->WaitForExit(), 101);

  EXPECT_EQ(ReadBytes(folder.Path() / "disk" / "QUIZMAR.USR"), before);
  auto copies = rescue.Copies();
  ASSERT_EQ(copies.size(), 1u) << terminal->Output();
  players.erase(players.begin());
  EXPECT_EQ(ReadBytes(copies[0]), FileBytes(players));
  const std::string& out = terminal->Output();
  size_t error = out.find("Runtime error 101 at 0002:0030.");
  size_t named = out.find("usredit: your changes are in " + copies[0].string() + ".");
  ASSERT_NE(error, std::string::npos) << out;
  ASSERT_NE(named, std::string::npos) << out;
  EXPECT_LT(error, named);
}

}  // namespace

// --view in a real pseudo-terminal: the record screen of a file that the
// user may only read, with no lock and no open file while it shows, the
// keys that step and leave as in the editor, and every form of the keys
// that would change something ringing the bell and doing nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "pty/terminal_types.h"
#include "support/child_process.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int ViewLineRow = 17;
constexpr std::string_view ViewLine = "View only: F7 and F8 step through the records, Esc leaves.";

class ViewPty : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args, std::function<void()> inChild = nullptr) {
    PtyOptions o;
    o.argv = {USREDIT_BINARY, "--view"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.folder = folder.Path();
    o.inChild = std::move(inChild);
    terminal = std::make_unique<PtyTerminal>(o);
  }
  void Expect(int row, std::string_view text) { ExpectOnRow(*terminal, row, text); }
  int Bells() const {
    static const std::string bell = TerminfoString("xterm-256color", "bel");
    int count = 0;
    for (size_t at = terminal->Output().find(bell); at != std::string::npos;
         at = terminal->Output().find(bell, at + bell.size()))
      ++count;
    return count;
  }

  TempFolder folder;
  std::unique_ptr<PtyTerminal> terminal;
};

// Whether any descriptor of the process leads to the file.
bool HoldsOpen(pid_t pid, const fs::path& file) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : fs::directory_iterator(fds)) {
    std::error_code error;
    if (fs::equivalent(fs::read_symlink(entry.path(), error), file, error)) return true;
  }
  return false;
}

TEST_F(ViewPty, ShowsAFileTheUserMayOnlyReadAndHoldsNoLockOnIt) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Dee}));
  chmod("QUIZMAR.USR", 0444);
  // A user who may only read the file, also when the tests run as root.
  Start({}, [] {
    if (geteuid() == 0 && !DropToNobody()) _exit(99);
  });
  Expect(12, "Record #1 of 3");
  Expect(4, "Players Name : ANN");
  Expect(ViewLineRow, std::string(ViewLine));
  // In yellow, as the terminal's palette numbers it (bright yellow).
  EXPECT_EQ(terminal->Cell(12, ViewLineRow).fg, 11) << terminal->ScreenDump();

  // While it shows, the game can take its exclusive locks at once.
  fs::path file = folder.Path() / "QUIZMAR.USR";
  EXPECT_FALSE(HoldsOpen(terminal->Pid(), file));
  int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);
  close(fd);

  terminal->SendFunctionKey(7);
  Expect(12, "Record #2 of 3");
  terminal->Send(
      "\x1b"
      "7");  // Alt+7
  Expect(12, "Record #3 of 3");
  terminal->Send("\u00b8");  // Alt+8 as xterm sends it by default
  Expect(12, "Record #2 of 3");
  terminal->SendFunctionKey(8);
  Expect(12, "Record #1 of 3");
  terminal->Send("\u00b7");  // Alt+7, 8-bit
  Expect(12, "Record #2 of 3");
  terminal->Send(
      "\x1b"
      "8");  // Alt+8
  Expect(12, "Record #1 of 3");
  EXPECT_EQ(Bells(), 0);
}

TEST_F(ViewPty, EveryFormOfTheKeysThatWouldChangeSomethingRingsTheBell) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  auto before = ReadBytes("QUIZMAR.USR");
  Start({"-r", "2"});
  Expect(12, "Record #2 of 2");
  const int keys[] = {1, 2, 3, 4, 5, 6, 9, 10};
  int rung = 0;
  for (int key : keys) {
    std::string digit = std::to_string(key % 10);
    std::string meta = "\xc2";
    meta += static_cast<char>(0xB0 + key % 10);
    // The F-key, and Alt+digit as Esc and the digit and as the 8-bit
    // character. Each is sent alone: one update rings the bell once however
    // many keys it answers.
    for (int form = 0; form < 3; ++form) {
      if (form == 0) terminal->SendFunctionKey(key);
      if (form == 1) terminal->Send("\x1b" + digit);
      if (form == 2) terminal->Send(meta);
      ++rung;
      EXPECT_TRUE(terminal->WaitFor([&] { return Bells() == rung; }))
          << "F" << key << " form " << form << ": " << Bells() << " bells\n"
          << terminal->ScreenDump();
    }
  }
  // No entry field, no question: the record screen as it was.
  ASSERT_TRUE(terminal->WaitUntilInputRead());
  EXPECT_EQ(terminal->RowText(22).find_first_not_of(' '), std::string::npos)
      << terminal->ScreenDump();
  Expect(4, "Players Name : BEN ");
  EXPECT_EQ(terminal->Cell(16, 4).bg, 0) << terminal->ScreenDump();  // no blue entry field
  Expect(ViewLineRow, std::string(ViewLine));
  terminal->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->ScreenDump();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  EXPECT_TRUE(StrayFiles(folder.Path()).empty());
}

TEST_F(ViewPty, RecordAndFindChooseTheFirstRecordAsInTheEditor) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Dee}));
  const struct {
    std::vector<std::string> args;
    const char* counter;
  } cases[] = {
      {{"-r", "3"}, "Record #3 of 3"},
      {{"--record=99"}, "Record #3 of 3"},
      {{"--find=be"}, "Record #2 of 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Start(c.args);
    Expect(12, c.counter);
    terminal->SendKey(VTERM_KEY_ESCAPE);
    EXPECT_EQ(terminal->WaitForExit(), 0);
  }
  Start({"--find=zed"});
  EXPECT_EQ(terminal->WaitForExit(), 201);
  EXPECT_NE(terminal->Output().find("no name in QUIZMAR.USR contains \"zed\"."), std::string::npos)
      << terminal->Output();
}

TEST_F(ViewPty, CtrlCEndsTheViewAsItEndsTheEditor) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
  Start({});
  Expect(12, "Record #1 of 1");
  terminal->Send("\x03");
  EXPECT_EQ(terminal->WaitForExit(), 255) << terminal->ScreenDump();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann}));
}

}  // namespace

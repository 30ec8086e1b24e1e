// The real editor on a file that others use at the same time: a second
// editor in a second pseudo-terminal, and a program holding a lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class SharedFilePty : public ::testing::Test {
 protected:
  std::unique_ptr<PtyTerminal> StartEditor() {
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.folder = folder.Path();
    auto terminal = std::make_unique<PtyTerminal>(o);
    EXPECT_TRUE(terminal->WaitForRowContaining(12, "Record #1 of")) << terminal->ScreenDump();
    return terminal;
  }
  static void Expect(PtyTerminal& t, int row, std::string_view text, int line = __builtin_LINE()) {
    SCOPED_TRACE(line);
    ExpectOnRow(t, row, text);
  }
  static void Answer(PtyTerminal& t, std::string_view question, std::string_view answer,
                     int line = __builtin_LINE()) {
    SCOPED_TRACE(line);
    AnswerQuestion(t, question, answer);
  }
  std::vector<std::string> OnDisk() const {
    return DescribeRecords(ReadBytes(folder.Path() / "QUIZMAR.USR"));
  }
  TempFolder folder;
};

constexpr std::string_view Changed = "QUIZMAR.USR changed on disk. ReWrite anyway [y/N]";

TEST_F(SharedFilePty, TheSecondEditorsWriteBackAsksAndNoKeepsTheFirstOnesWork) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  auto first = StartEditor();
  auto second = StartEditor();

  first->SendFunctionKey(9);
  Answer(*first, "Delete This Record [y/N]", "y");
  first->SendFunctionKey(10);
  Answer(*first, "ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));

  second->SendFunctionKey(7);
  Expect(*second, 12, "Record #2 of 3");
  second->SendFunctionKey(9);
  Answer(*second, "Delete This Record [y/N]", "y");
  second->SendFunctionKey(10);
  Answer(*second, "ReWrite .USR File  [y/N]", "y");
  // The question in white on black, centred, as the other questions are.
  Expect(*second, 22, Changed);
  EXPECT_EQ(second->RowText(22).find(Changed), 15u) << second->ScreenDump();
  EXPECT_EQ(second->Cell(16, 22).fg, 15);
  EXPECT_EQ(second->Cell(16, 22).bg, 0);
  Answer(*second, Changed, "n");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));

  // The changes are kept: leaving offers the write-back, and a no to the
  // second question goes back to the records.
  second->SendKey(VTERM_KEY_ESCAPE);
  Answer(*second, "ReWrite .USR File  [y/N]", "y");
  Answer(*second, Changed, "n");
  Expect(*second, 12, "Record #2 of 3");
  Expect(*second, 2, "DELETED");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));
  // A no to the offer itself leaves as it always did.
  second->SendKey(VTERM_KEY_ESCAPE);
  Answer(*second, "ReWrite .USR File  [y/N]", "n");
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));

  first->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(first->WaitForExit(), 0);
}

TEST_F(SharedFilePty, YesPutsTheSecondEditorsTableOnDisk) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  auto first = StartEditor();
  auto second = StartEditor();
  first->SendFunctionKey(9);
  Answer(*first, "Delete This Record [y/N]", "y");
  first->SendFunctionKey(10);
  Answer(*first, "ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));

  second->SendFunctionKey(7);
  second->SendFunctionKey(9);
  Answer(*second, "Delete This Record [y/N]", "y");
  second->SendKey(VTERM_KEY_ESCAPE);
  Answer(*second, "ReWrite .USR File  [y/N]", "y");
  Answer(*second, Changed, "y");
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_EQ(OnDisk(), DescribeRecords({Ann, Cy}));

  // The first editor's file was replaced under it: it asks in turn. It had
  // nothing unsaved, so leaving asks nothing.
  first->SendFunctionKey(10);
  Answer(*first, "ReWrite .USR File  [y/N]", "y");
  Answer(*first, Changed, "n");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ann, Cy}));
  first->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(first->WaitForExit(), 0);
}

TEST_F(SharedFilePty, ALockHeldElsewhereIsShownWaitedForThenAsked) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  auto editor = StartEditor();
  editor->SendFunctionKey(9);
  Answer(*editor, "Delete This Record [y/N]", "y");

  // Another program locks the file and keeps it locked.
  int fd = open((folder.Path() / "QUIZMAR.USR").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  pid_t holder = fork();
  if (holder == 0) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    pause();
    _exit(0);
  }
  close(fd);
  // Until the child has its lock, the editor could get there first.
  ASSERT_TRUE(editor->WaitFor([&] {
    int probe = open((folder.Path() / "QUIZMAR.USR").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool held = fcntl(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(probe);
    return held;
  }));

  editor->SendFunctionKey(10);
  Answer(*editor, "ReWrite .USR File  [y/N]", "y");
  // The wait is shown while it lasts, not only once it is over.
  EXPECT_TRUE(editor->WaitForRowContaining(22, "QUIZMAR.USR is locked; waiting for it", 2500))
      << editor->ScreenDump();
  Answer(*editor, "QUIZMAR.USR is locked. ReWrite anyway [y/N]", "n");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ann, Ben, Cy}));
  editor->SendFunctionKey(10);
  Answer(*editor, "ReWrite .USR File  [y/N]", "y");
  Answer(*editor, "QUIZMAR.USR is locked. ReWrite anyway [y/N]", "y");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));
  editor->SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(editor->WaitForExit(), 0);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

}  // namespace

// The real editor on a file that others use at the same time: a second
// editor in a second pseudo-terminal, and a program holding a lock (of
// either kind) or a lease.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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

// The two kinds of lock that programs take on a whole file.
enum class LockKind { Fcntl, Flock };

// Whether a lock of the kind is held on the file by another open of it.
bool LockHeld(const fs::path& file, LockKind kind) {
  int probe = open(file.c_str(), O_RDWR);
  bool held;
  if (kind == LockKind::Flock) {
    held = flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  } else {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held = fcntl(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  }
  close(probe);
  return held;
}

// A child that takes a lock of the kind on the file and keeps it until
// killed; -1 if it could not.
pid_t HoldLock(const fs::path& file, LockKind kind) {
  int fd = open(file.c_str(), O_RDWR);
  if (fd < 0) return -1;
  pid_t holder = fork();
  if (holder == 0) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (kind == LockKind::Flock ? flock(fd, LOCK_EX) != 0 : fcntl(fd, F_SETLK, &lock) != 0)
      _exit(1);
    pause();
    _exit(0);
  }
  close(fd);
  return holder;
}

void StopChild(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

class LockHeldElsewherePty : public SharedFilePty,
                             public ::testing::WithParamInterface<LockKind> {};

TEST_P(LockHeldElsewherePty, IsShownWaitedForThenAsked) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  auto editor = StartEditor();
  editor->SendFunctionKey(9);
  Answer(*editor, "Delete This Record [y/N]", "y");

  // Another program locks the file and keeps it locked.
  const fs::path file = folder.Path() / "QUIZMAR.USR";
  pid_t holder = HoldLock(file, GetParam());
  ASSERT_GT(holder, 0);
  // Until the child has its lock, the editor could get there first.
  ASSERT_TRUE(editor->WaitFor([&] { return LockHeld(file, GetParam()); }));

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
  StopChild(holder);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LockHeldElsewherePty,
                         ::testing::Values(LockKind::Fcntl, LockKind::Flock),
                         [](const ::testing::TestParamInfo<LockKind>& info) {
                           return std::string(info.param == LockKind::Flock ? "Flock" : "Fcntl");
                         });

// Whether the process has the file open.
bool HasOpen(pid_t pid, const fs::path& file) {
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
    if (fs::read_symlink(e.path(), ignored) == file) return true;
  return false;
}

TEST_F(SharedFilePty, CtrlCEndsALoadThatWaitsForALockAtOnce) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  const fs::path file = folder.Path() / "QUIZMAR.USR";
  pid_t holder = HoldLock(file, LockKind::Fcntl);
  ASSERT_GT(holder, 0);
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  PtyTerminal t(o);
  // The load has opened the file and waits for the lock (3 s at most).
  ASSERT_TRUE(t.WaitFor([&] { return HasOpen(t.Pid(), file); }, 2000));
  t.Send("\x03");
  EXPECT_EQ(t.WaitForExit(1000), 255) << t.ScreenDump();
  StopChild(holder);
}

// A child that holds a read lease on the file (as file servers take them)
// and never lets go of it: an open for writing elsewhere then fails with
// EWOULDBLOCK until the kernel breaks the lease, long after. -1 if leases
// cannot be taken here.
pid_t HoldLease(const fs::path& file) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    signal(SIGIO, SIG_IGN);  // told to let go, it does not
    int fd = open(file.c_str(), O_RDONLY);
    char taken = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char taken = 'n';
  if (read(ready[0], &taken, 1) != 1) taken = 'n';
  close(ready[0]);
  if (taken == 'y') return holder;
  StopChild(holder);
  return -1;
}

TEST_F(SharedFilePty, ALeaseHeldAtTheWriteBackIsAskedAboutAsALock) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  auto editor = StartEditor();
  editor->SendFunctionKey(9);
  Answer(*editor, "Delete This Record [y/N]", "y");
  pid_t holder = HoldLease(folder.Path() / "QUIZMAR.USR");
  if (holder < 0) GTEST_SKIP() << "this file system takes no leases";
  editor->SendFunctionKey(10);
  Answer(*editor, "ReWrite .USR File  [y/N]", "y");
  EXPECT_TRUE(editor->WaitForRowContaining(22, "QUIZMAR.USR is locked; waiting for it", 2500))
      << editor->ScreenDump();
  Answer(*editor, "QUIZMAR.USR is locked. ReWrite anyway [y/N]", "n");
  EXPECT_EQ(OnDisk(), DescribeRecords({Ann, Ben, Cy}));
  Expect(*editor, 2, "DELETED");
  EXPECT_TRUE(editor->Running());
  StopChild(holder);
  editor->SendKey(VTERM_KEY_ESCAPE);
  Answer(*editor, "ReWrite .USR File  [y/N]", "y");
  EXPECT_EQ(editor->WaitForExit(), 0);
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));
}

TEST_F(SharedFilePty, ALeaseHeldAtTheLoadIsWaitedForThenNamed) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  pid_t holder = HoldLease(folder.Path() / "QUIZMAR.USR");
  if (holder < 0) GTEST_SKIP() << "this file system takes no leases";
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  PtyTerminal t(o);
  EXPECT_EQ(t.WaitForExit(8000), EAGAIN);
  EXPECT_NE(t.Output().find("Runtime error 011 at 0001:0010."), std::string::npos) << t.Output();
  EXPECT_NE(t.Output().find("QUIZMAR.USR is held by another program (a lease or a mandatory "
                            "lock)"),
            std::string::npos)
      << t.Output();
  StopChild(holder);
}

TEST_F(SharedFilePty, TwoWriteBacksAtOnceLoseNothing) {
  constexpr const char* Strace = "/usr/bin/strace";
  if (access(Strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  PtyOptions o;
  // The first editor's flushes are slow: its write-back holds its lock a while.
  o.argv = {Strace,        "-f",        "-qq",
            "-o",          "/dev/null", "-e",
            "trace=fsync", "-e",        "inject=fsync:delay_enter=800000",
            USREDIT_BINARY};
  o.folder = folder.Path();
  o.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  PtyTerminal first(o);
  ASSERT_TRUE(first.WaitForRowContaining(12, "Record #1 of", 10000)) << first.ScreenDump();
  auto second = StartEditor();

  first.SendFunctionKey(9);
  Answer(first, "Delete This Record [y/N]", "y");
  second->SendFunctionKey(7);
  Expect(*second, 12, "Record #2 of 3");
  second->SendFunctionKey(9);
  Answer(*second, "Delete This Record [y/N]", "y");

  first.SendFunctionKey(10);
  Expect(first, 22, "ReWrite .USR File  [y/N]");
  first.SendLine("y");
  // The first write-back holds its lock once its new file is there.
  ASSERT_TRUE(first.WaitFor([&] { return !StrayFiles(folder.Path()).empty(); }, 5000))
      << first.ScreenDump() << OnDisk().size();
  second->SendFunctionKey(10);
  Answer(*second, "ReWrite .USR File  [y/N]", "y");
  // The second waits for the first, then finds the file it waited on
  // replaced: it asks.
  EXPECT_TRUE(second->WaitForRowContaining(22, Changed, 6000)) << second->ScreenDump();
  Answer(*second, Changed, "n");
  EXPECT_TRUE(first.WaitFor([&] { return StrayFiles(folder.Path()).empty(); }, 5000));
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));

  first.SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(first.WaitForExit(10000), 0);
  second->SendKey(VTERM_KEY_ESCAPE);
  Answer(*second, "ReWrite .USR File  [y/N]", "n");
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_EQ(OnDisk(), DescribeRecords({Ben, Cy}));
}

}  // namespace

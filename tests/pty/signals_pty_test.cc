// Every signal that would end the editor ends it as Ctrl-C does, on the
// real binary in a pseudo-terminal: the terminal is given back, the file is
// the old one or the new one, no hidden file is left, and the status is 255.
// A crash signal does the same on its own path and then ends the editor by
// itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "pty/pty_terminal.h"
#include "support/players.h"
#include "support/process_usage.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

// Every signal whose default action ends the process and that the editor
// can catch: the real-time ones too, which are known only at run time.
std::vector<int> EndingSignals() {
  std::vector<int> out = {
      SIGINT,  SIGQUIT,   SIGHUP, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU,
      SIGPROF, SIGVTALRM, SIGIO,  SIGPWR,  SIGSYS,  SIGSTKFLT, SIGTRAP,
  };
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) out.push_back(sig);
  return out;
}

// The signals a fault raises; sent from outside, they take the same path.
constexpr int CrashSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  if (const char* name = sigabbrev_np(info.param)) return name;
  return "RTMIN_" + std::to_string(info.param - SIGRTMIN);
}

// The crash signals end the process by themselves, not through the
// sanitizers' reports.
constexpr const char* NoSanitizerHandlers =
    "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0";

void ExpectTerminalGivenBack(const PtyTerminal& t) {
  struct termios modes = t.Modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ISIG);
  const std::string& out = t.Output();
  size_t entered = out.rfind("\x1b[?1049h");
  size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_GT(left, entered);
}

constexpr const char* Strace = "/usr/bin/strace";

bool HaveStrace() {
  return access(Strace, X_OK) == 0;
}

class SignalsPty : public ::testing::TestWithParam<int> {
 protected:
  // What the signal ends the editor with: 255 as Ctrl-C, or death by the
  // signal itself for a crash signal.
  int Ending(int sig) const {
    for (int crash : CrashSignals)
      if (crash == sig) return 1000 + sig;
    return 255;
  }
  void AtTheRecordScreen(int sig);
  void DuringASlowWriteBack(int sig);
  TempFolder folder;
};

class CrashSignalsPty : public SignalsPty {};

// valgrind keeps the last real-time signal for itself: sent to a program
// under it, that signal never reaches the program.
bool ReachesTheEditor(int sig) {
  return !(sig == SIGRTMAX && UnderValgrind());
}

TEST_P(SignalsPty, AtTheRecordScreen) {
  if (!ReachesTheEditor(GetParam())) GTEST_SKIP() << "valgrind's own signal";
  AtTheRecordScreen(GetParam());
}
TEST_P(SignalsPty, DuringASlowWriteBack) {
  if (!ReachesTheEditor(GetParam())) GTEST_SKIP() << "valgrind's own signal";
  DuringASlowWriteBack(GetParam());
}
TEST_P(CrashSignalsPty, AtTheRecordScreen) {
  AtTheRecordScreen(GetParam());
}
TEST_P(CrashSignalsPty, DuringASlowWriteBack) {
  DuringASlowWriteBack(GetParam());
}

void SignalsPty::AtTheRecordScreen(int sig) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  const auto before = ReadBytes("QUIZMAR.USR");
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  o.environment = {{"ASAN_OPTIONS", NoSanitizerHandlers}};
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #1 of 2")) << t.ScreenDump();
  // A change not yet written must not be written by a signal either.
  t.SendFunctionKey(9);
  ASSERT_TRUE(t.WaitForRowContaining(22, "Delete This Record [y/N]")) << t.ScreenDump();
  t.SendLine("y");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(22).find("[y/N]") == std::string::npos; }));
  ASSERT_TRUE(t.WaitForRowContaining(2, "DELETED")) << t.ScreenDump();

  kill(t.Pid(), sig);
  EXPECT_EQ(t.WaitForExit(), Ending(sig)) << strsignal(sig);
  ExpectTerminalGivenBack(t);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  EXPECT_TRUE(StrayFiles(folder.Path()).empty());
}

void SignalsPty::DuringASlowWriteBack(int sig) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  std::vector<TestRecord> players(200, Ben);
  players[0] = Ann;
  WriteBytes("QUIZMAR.USR", FileBytes(players));
  const auto before = ReadBytes("QUIZMAR.USR");
  players.erase(players.begin());
  const auto after = FileBytes(players);

  PtyOptions o;
  // Every flush of the write-back takes a second.
  o.argv = {Strace,
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            "trace=fsync,fdatasync",
            "-e",
            "inject=fsync,fdatasync:delay_enter=1000000",
            USREDIT_BINARY};
  o.folder = folder.Path();
  // LeakSanitizer cannot work in a traced process.
  o.environment = {{"ASAN_OPTIONS", NoSanitizerHandlers}};
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #1 of 200", 10000)) << t.ScreenDump();
  t.SendFunctionKey(9);
  ASSERT_TRUE(t.WaitForRowContaining(22, "Delete This Record [y/N]")) << t.ScreenDump();
  t.SendLine("y");
  ASSERT_TRUE(t.WaitForRowContaining(2, "DELETED")) << t.ScreenDump();
  t.SendFunctionKey(10);
  ASSERT_TRUE(t.WaitForRowContaining(22, "ReWrite .USR File  [y/N]")) << t.ScreenDump();
  t.SendLine("y");

  // The write-back has begun once a file of its own appears beside the old one.
  ASSERT_TRUE(t.WaitFor([&] { return !StrayFiles(folder.Path()).empty(); }, 5000))
      << t.ScreenDump();
  pid_t editor = FirstChildOf(t.Pid());
  ASSERT_GT(editor, 0);
  kill(editor, sig);

  EXPECT_EQ(t.WaitForExit(15000), Ending(sig)) << strsignal(sig);
  ExpectTerminalGivenBack(t);
  const auto now = ReadBytes("QUIZMAR.USR");
  EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
  EXPECT_TRUE(StrayFiles(folder.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, SignalsPty, ::testing::ValuesIn(EndingSignals()),
                         SignalName);
INSTANTIATE_TEST_SUITE_P(EveryCrashSignal, CrashSignalsPty, ::testing::ValuesIn(CrashSignals),
                         SignalName);

TEST(SignalsPty, APipeSignalIsIgnored) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #1 of 2")) << t.ScreenDump();
  kill(t.Pid(), SIGPIPE);
  t.SendFunctionKey(7);
  EXPECT_TRUE(t.WaitForRowContaining(12, "Record #2 of 2")) << t.ScreenDump();
  t.SendKey(VTERM_KEY_ESCAPE);
  EXPECT_EQ(t.WaitForExit(), 0);
}

// "^C" and its line end are for a screen: a stopped import writes them to
// standard output when that is the terminal, and never into a file or a
// pipe, where they would end up in the log of a cron job. The import waits
// on an empty pipe, is sent SIGTERM, and its input then ends.
TEST(StopOutputPty, CtrlCGoesToStandardOutputOnlyWhenItIsATerminal) {
  enum class Output { Terminal, File, Pipe };
  const struct {
    const char* what;
    Output output;
  } cases[] = {
      {"a terminal", Output::Terminal}, {"a file", Output::File}, {"a pipe", Output::Pipe}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    const auto before = ReadBytes("QUIZMAR.USR");
    const std::string fifo = (folder.Path() / "in.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the input ends when it closes
    ASSERT_GE(writer, 0);
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);

    PtyOptions o;
    o.argv = {USREDIT_BINARY, "--import=-", "--format=csv"};
    o.folder = folder.Path();
    o.inChild = [&] {
      dup2(open(fifo.c_str(), O_RDONLY), STDIN_FILENO);
      if (c.output == Output::File)
        dup2(open("out.log", O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      if (c.output == Output::Pipe) dup2(pipeFds[1], STDOUT_FILENO);
    };
    PtyTerminal t(o);
    close(pipeFds[1]);
    // Waiting on the empty pipe, with the break handlers installed.
    ASSERT_TRUE(t.WaitFor([&] { return InReadOf(t.Pid(), STDIN_FILENO); }, 30000)) << t.Output();
    kill(t.Pid(), SIGTERM);
    close(writer);
    EXPECT_EQ(t.WaitForExit(), 255) << t.Output();

    std::string written;  // what standard output got, when it was not the terminal
    if (c.output == Output::File) {
      std::vector<unsigned char> bytes = ReadBytes(folder.Path() / "out.log");
      written.assign(bytes.begin(), bytes.end());
    }
    char buffer[64];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    close(pipeFds[0]);
    if (c.output == Output::Terminal) {
      EXPECT_NE(t.Output().find("^C\r"), std::string::npos) << t.Output();
    } else {
      EXPECT_EQ(written, "");
      EXPECT_EQ(t.Output().find("^C"), std::string::npos) << t.Output();
    }
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  }
}

TEST(FileSizeLimitPty, AFileSizeLimitAtWriteBackIsAFullDisk) {
  // No SIGXFSZ handling in the child: the editor itself must not die of it.
  TempFolder folder;
  std::vector<TestRecord> players(20, Ben);
  players[0] = Ann;
  WriteBytes("QUIZMAR.USR", FileBytes(players));
  const auto before = ReadBytes("QUIZMAR.USR");
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  o.inChild = [] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {45 * 3, 45 * 3};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #1 of 20")) << t.ScreenDump();
  t.SendFunctionKey(10);
  ASSERT_TRUE(t.WaitForRowContaining(22, "ReWrite .USR File  [y/N]")) << t.ScreenDump();
  t.SendLine("y");
  EXPECT_EQ(t.WaitForExit(), 101);
  EXPECT_NE(t.Output().find("Runtime error 101 at "), std::string::npos) << t.Output();
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  EXPECT_TRUE(StrayFiles(folder.Path()).empty());
}

TEST(FailurePty, AReportToAClosedPipeStillEndsWithTheErrorNumber) {
  TempFolder folder;  // no QUIZMAR.USR: error 2
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  o.inChild = [&] { dup2(pipeFds[1], STDERR_FILENO); };
  PtyTerminal t(o);
  close(pipeFds[1]);
  EXPECT_EQ(t.WaitForExit(), 2);
  EXPECT_NE(t.Output().find("Runtime error 002 at "), std::string::npos) << t.Output();
}

}  // namespace

// A write-back killed with SIGKILL at each of its steps, through strace's
// fault injection: the file afterwards is the old one or the new one, never
// a mix, and the next write-back works.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<TestRecord> Players() {
  std::vector<TestRecord> out;
  for (int i = 1; i <= 500; ++i) {
    std::string name = "PLAYER " + std::to_string(i);
    name.resize(25, '.');
    out.push_back({name, static_cast<int16_t>(i), 7, 8, "01/02/03", i});
  }
  return out;
}

// Runs the write-back, under strace when a fault is given. Returns the wait
// status of strace (which dies by the same signal as its tracee) or the runner.
int RunWriteBack(const std::string& inject) {
  pid_t pid = fork();
  if (pid == 0) {
    // LeakSanitizer cannot work in a traced process.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (inject.empty()) {
      execl(WRITE_BACK_RUNNER, WRITE_BACK_RUNNER, nullptr);
    } else {
      execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", inject.c_str(),
             WRITE_BACK_RUNNER, nullptr);
    }
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool HaveStrace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

TEST(WriteBackKill, TheFileIsAlwaysTheOldOneOrTheNewOne) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const auto old = FileBytes(Players());

  std::vector<unsigned char> fresh;
  {
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    ASSERT_EQ(RunWriteBack(""), 0);
    fresh = ReadBytes("QUIZMAR.USR");
    ASSERT_EQ(fresh.size(), 334u * 45);
  }

  std::vector<std::string> faults;
  for (int k : {1, 2, 3, 50, 100, 150, 200, 250, 300, 333, 334, 335})
    faults.push_back("inject=write:signal=KILL:when=" + std::to_string(k));
  // The rename works in the folder opened at load: renameat.
  for (const char* call : {"fchown", "fchmod", "renameat"})
    faults.push_back(std::string("inject=") + call + ":signal=KILL:when=1");
  faults.push_back("inject=fsync:signal=KILL:when=1");  // the new file
  faults.push_back("inject=fsync:signal=KILL:when=2");  // the folder, after the rename

  int killed = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    int status = RunWriteBack(fault);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
    auto after = ReadBytes("QUIZMAR.USR");
    EXPECT_TRUE(after == old || after == fresh) << "a mix of " << after.size() << " bytes";
    // At most the unfinished new file is left, under a name of its own.
    int others = 0;
    for (const auto& e : fs::directory_iterator(folder.Path()))
      others += e.path().filename() != "QUIZMAR.USR";
    EXPECT_LE(others, 1);
    // A later write-back does not trip on what the killed one left.
    WriteBytes("QUIZMAR.USR", old);
    EXPECT_EQ(RunWriteBack(""), 0);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
  }
  // The injections hit: all but the write beyond the last record killed it.
  EXPECT_EQ(killed, static_cast<int>(faults.size()) - 1);
}

}  // namespace

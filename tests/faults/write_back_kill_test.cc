// A write-back killed with SIGKILL at each of its steps, through strace's
// fault injection: the file afterwards is the old one or the new one, never
// a mix, and the next write-back works.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace fs = std::filesystem;

namespace {

// A full file of full-length records.
std::vector<TestRecord> Players() {
  return NumberedPlayers(500, PlayerTexts::Full);
}

// Runs the write-back, under strace when a fault is given. Returns the wait
// status of strace (which dies by the same signal as its tracee) or the runner.
// With a path, strace acts only on the calls that reach that file.
int RunWriteBack(const std::string& inject, const char* onlyPath = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    // LeakSanitizer cannot work in a traced process.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (inject.empty()) {
      execl(WRITE_BACK_RUNNER, WRITE_BACK_RUNNER, nullptr);
    } else if (onlyPath == nullptr) {
      execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", inject.c_str(),
             WRITE_BACK_RUNNER, nullptr);
    } else {
      execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-P", onlyPath, "-e",
             inject.c_str(), WRITE_BACK_RUNNER, nullptr);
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
  // The new file takes the whole table in one write; there is no second.
  for (int k : {1, 2}) faults.push_back("inject=write:signal=KILL:when=" + std::to_string(k));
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
    EXPECT_LE(StrayFiles(folder.Path()).size(), 1u);
    // A later write-back does not trip on what the killed one left.
    WriteBytes("QUIZMAR.USR", old);
    EXPECT_EQ(RunWriteBack(""), 0);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
  }
  // The injections hit: all but the write after the table's one killed it.
  EXPECT_EQ(killed, static_cast<int>(faults.size()) - 1);
}

// Hidden files (the write-back's own all start with a dot) in the folder.
std::vector<std::string> HiddenFiles() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
  return out;
}

// The next start after a write-back was cut off, in-process: a load that
// may write the file. The records it shows, as the file's bytes, and what
// it said.
std::vector<unsigned char> NextStart(std::string& notice) {
  UserFile file;
  UserTable table;
  LoadResult r = LoadUserFile(file, table);
  notice = r.Notice;
  if (r.Outcome != LoadOutcome::Loaded) return {};
  std::vector<unsigned char> bytes;
  for (int slot = 1; slot <= table.RecordCount; ++slot) {
    const UserRecord record = EncodeRecord(table[slot]);
    bytes.insert(bytes.end(), record.Bytes.begin(), record.Bytes.end());
  }
  return bytes;
}

// The new bytes a write-back of the old file gives, from an undisturbed run.
std::vector<unsigned char> FreshBytes(const std::vector<unsigned char>& old) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", old);
  EXPECT_EQ(RunWriteBack(""), 0);
  return ReadBytes("QUIZMAR.USR");
}

// A second hard link makes the write-back rewrite the file in place.
TEST(WriteBackInPlace, AFailureAtEachStepPutsTheOldFileBack) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const auto old = FileBytes(Players());
  const auto fresh = FreshBytes(old);
  // Write 1 is the journal, 2 the whole table; then the cut and the
  // flushes of the journal and of the file.
  std::vector<std::string> faults;
  for (int k : {1, 2}) faults.push_back("inject=write:error=EIO:when=" + std::to_string(k));
  faults.push_back("inject=write:error=ENOSPC:when=2");
  faults.push_back("inject=ftruncate:error=EIO:when=1");
  for (int k : {1, 2}) faults.push_back("inject=fsync:error=EIO:when=" + std::to_string(k));
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    fs::create_hard_link("QUIZMAR.USR", "link");
    int status = RunWriteBack(fault);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), old);
    EXPECT_TRUE(fs::equivalent("QUIZMAR.USR", "link"));
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
  }
}

// Killed at each step of a rewrite in place, the next start shows exactly
// the old records or exactly the new ones, says so when it put the old ones
// back, and leaves no hidden file; a listing before it shows the same and
// writes nothing.
TEST(WriteBackInPlace, KilledAtEachStepTheNextStartShowsTheOldOrTheNew) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const auto old = FileBytes(Players());
  const auto fresh = FreshBytes(old);
  std::vector<std::string> faults;
  // Write 1 is the journal, 2 the table; fsync 1 the journal, 2 its
  // folder, 3 the file; the unlink removes the journal.
  for (int k : {1, 2}) faults.push_back("inject=write:signal=KILL:when=" + std::to_string(k));
  faults.push_back("inject=ftruncate:signal=KILL:when=1");
  for (int k : {1, 2, 3, 4}) faults.push_back("inject=fsync:signal=KILL:when=" + std::to_string(k));
  faults.push_back("inject=unlinkat:signal=KILL:when=1");
  int putBack = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    fs::create_hard_link("QUIZMAR.USR", "link");
    int status = RunWriteBack(fault);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // A reader sees the old records or the new and changes nothing.
    const auto torn = ReadBytes("QUIZMAR.USR");
    const auto hidden = HiddenFiles();
    ProgramRun listed = RunProgram({USREDIT_BINARY, "--export=csv"}, ".");
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), torn);
    EXPECT_EQ(HiddenFiles(), hidden);

    std::string notice;
    auto shown = NextStart(notice);
    EXPECT_TRUE(shown == old || shown == fresh) << "a mix of " << shown.size() << " bytes";
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), shown);
    EXPECT_TRUE(fs::equivalent("QUIZMAR.USR", "link"));
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
    if (!notice.empty()) {
      EXPECT_EQ(notice,
                "QUIZMAR.USR was being rewritten when the write-back was cut off; its old "
                "records were put back.");
      EXPECT_EQ(shown, old);
      ++putBack;
    }
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, RunProgram({USREDIT_BINARY, "--export=csv"}, ".").out);
  }
  // The kills after the journal and before its removal put the old back.
  EXPECT_GE(putBack, 3);
}

TEST(WriteBackStop, AStopBeforeTheCommitLeavesTheOldFileAndNoOtherFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  constexpr int InterruptedStatus = 200;
  const auto old = FileBytes(Players());
  const auto fresh = FreshBytes(old);
  const struct {
    const char* what;
    std::string inject;
    bool inPlace;
    int status;
  } cases[] = {
      // SIGUSR1 stands for Ctrl-Break: the runner's handler only sets the flag.
      {"during the new file", "inject=write:signal=USR1:when=1", false, InterruptedStatus},
      {"at its flush", "inject=fsync:signal=USR1:when=1", false, InterruptedStatus},
      {"during the journal", "inject=write:signal=USR1:when=1", true, InterruptedStatus},
      // Once the overwrite has begun it finishes.
      {"during the overwrite", "inject=write:signal=USR1:when=2", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    if (c.inPlace) fs::create_hard_link("QUIZMAR.USR", "link");
    int status = RunWriteBack(c.inject);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), c.status == 0 ? fresh : old);
    EXPECT_TRUE(StrayFiles(folder.Path(), {"QUIZMAR.USR", "link"}).empty());
  }
}

TEST(WriteBackStop, InterruptedCallsAreRetriedNotReported) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const auto old = FileBytes(Players());
  const auto fresh = FreshBytes(old);
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", old);
  // Every kind of call on the file fails once with EINTR.
  std::string path = (folder.Path() / "QUIZMAR.USR").string();
  int status =
      RunWriteBack("inject=openat,read,pread64,fcntl,newfstatat:error=EINTR:when=1", path.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
}

// The sizes of the write calls to files (not to standard output or error)
// that strace logged.
std::vector<long> FileWrites(const std::string& log) {
  std::vector<long> sizes;
  std::ifstream in(log);
  std::regex call(R"(write\((\d+), .*\)\s+=\s+(-?\d+))");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, call) && std::stoi(m[1]) > 2) sizes.push_back(std::stol(m[2]));
  return sizes;
}

TEST(WriteBackWrites, TheWholeTableGoesOutInOneWrite) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const auto old = FileBytes(Players());
  const struct {
    const char* what;
    bool inPlace;
    std::vector<long> writes;
  } cases[] = {
      {"by rename", false, {334 * 45}},
      // The journal of the old file (a header of 32 bytes and a trailer of
      // 16 around its bytes), then the table over it.
      {"in place", true, {32 + 500 * 45 + 16, 334 * 45}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    if (c.inPlace) fs::create_hard_link("QUIZMAR.USR", "link");
    std::string log =
        (folder.Path() / "..").string() + "/" + folder.Path().filename().string() + ".trace";
    pid_t pid = fork();
    if (pid == 0) {
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execlp("strace", "strace", "-f", "-qq", "-s", "0", "-e", "trace=write", "-o", log.c_str(),
             WRITE_BACK_RUNNER, nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileWrites(log), c.writes);
    fs::remove(log);
  }
}

}  // namespace

// The real program's import repairs a missing or damaged file; a crash
// signal while the new file is flushed leaves no hidden file behind.
TEST(RepairCrash, ACrashWhileTheNewFileIsFlushedLeavesNoHiddenFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* what;
    std::vector<unsigned char> before;  // empty: no file
  } cases[] = {{"missing", {}}, {"damaged", {1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    if (!c.before.empty()) WriteBytes("QUIZMAR.USR", c.before);
    WriteText(
        "players.csv",
        "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n\"A\",\"\",1,2,3,4\n");
    std::string command = std::string("ASAN_OPTIONS=detect_leaks=0:handle_segv=0 strace -f -qq ") +
                          "-o /dev/null -e inject=fsync:signal=SEGV:when=1 " + USREDIT_BINARY +
                          " --import=players.csv >/dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_EQ(StrayFiles(".", {"QUIZMAR.USR", "players.csv"}), std::vector<std::string>{});
    if (fs::exists("QUIZMAR.USR")) {
      EXPECT_EQ(ReadBytes("QUIZMAR.USR"), c.before);
    }
  }
}

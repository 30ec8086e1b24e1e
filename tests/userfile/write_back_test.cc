// The write-back against other programs: a file changed, replaced, swapped
// for a link, FIFO or device, locked, or shared by group, on real files.
// After each, the file's bytes and identity are checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/child_process.h"
#include "support/faulty_file_calls.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "userfile/error_numbers.h"
#include "userfile/load_rules.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace fs = std::filesystem;

namespace {

// Short texts over varied cells, so that a write-back must keep each
// record's own bytes behind them.
std::vector<TestRecord> Players(int count) {
  return NumberedPlayers(count, PlayerTexts::Short);
}

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const char* path) {
  struct stat info {};
  if (lstat(path, &info) != 0) return {0, 0};
  return {info.st_dev, info.st_ino};
}

class WriteBackTest : public ::testing::Test {
 protected:
  void Load() {
    LoadResult r = LoadUserFile(userFile, table);
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
    table.Modified = true;
  }
  WriteBackOutcome Write(WriteBackMode mode) {
    WriteBackResult r = WriteUserTable(userFile, table, mode);
    EXPECT_NE(r.Outcome, WriteBackOutcome::Failed)
        << r.Failure.ErrorNumber << " " << r.Failure.Detail;
    return r.Outcome;
  }
  // "other" is the file some cases link or swap to.
  std::vector<std::string> StrayFiles() const {
    return ::StrayFiles(folder.Path(), {UserFileName, "other"});
  }
  TempFolder folder;
  RescueFolder rescue;  // where a failed write-back's copy goes when not beside the file
  // Set by a test that asks the file layer to stop.
  StopFlag stop = 0;
  // Real waits: these tests race other processes through them.
  UserFile userFile{UserFileName, false, &stop};
  UserTable table;
};

// What the editor's table writes: the loaded records without record 2.
std::vector<unsigned char> TableBytes() {
  auto players = Players(4);
  players.erase(players.begin() + 1);
  return FileBytes(players);
}

struct DiskChange {
  const char* what;
  std::function<void()> change;
};

const DiskChange Changes[] = {
    {"a record changed",
     [] {
       auto bytes = FileBytes(Players(4));
       bytes[28] = 99;  // HighScore of record 1
       WriteBytes(UserFileName, bytes);
     }},
    {"a record appended", [] { WriteBytes(UserFileName, FileBytes(Players(5))); }},
    {"replaced by rename",
     [] {
       WriteBytes("new", FileBytes(Players(4)));
       fs::rename("new", UserFileName);
     }},
    {"removed", [] { fs::remove(UserFileName); }},
    {"truncated", [] { fs::resize_file(UserFileName, 45); }},
};

TEST_F(WriteBackTest, AFileChangedOnDiskIsWrittenOnlyWhenAskedAgain) {
  for (const DiskChange& c : Changes) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    WriteBytes(UserFileName, FileBytes(Players(4)));
    Load();
    table[2].Deleted = 1;
    c.change();
    bool existed = fs::exists(UserFileName);
    auto before = existed ? ReadBytes(UserFileName) : std::vector<unsigned char>{};
    Identity identity = IdentityOf(UserFileName);

    // No: nothing is written, and the changes stay unsaved.
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::ChangedOnDisk);
    EXPECT_EQ(fs::exists(UserFileName), existed);
    if (existed) {
      EXPECT_EQ(ReadBytes(UserFileName), before);
    }
    EXPECT_EQ(IdentityOf(UserFileName), identity);
    EXPECT_TRUE(table.Modified);
    EXPECT_TRUE(StrayFiles().empty());

    // Yes: the table replaces what the name holds, and is remembered.
    EXPECT_EQ(Write(WriteBackMode::OverwriteAnyway), WriteBackOutcome::Written);
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    EXPECT_FALSE(table.Modified);
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  }
}

TEST_F(WriteBackTest, NoChangeOnDiskAsksNothingAndEachWriteBackIsRemembered) {
  WriteBytes(UserFileName, FileBytes(Players(4)));
  Load();
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  table[2].Deleted = 1;
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), TableBytes());

  // A change between two write-backs of one run is seen.
  WriteBytes(UserFileName, FileBytes(Players(1)));
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::ChangedOnDisk);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(1)));
}

TEST_F(WriteBackTest, ALinkFifoOrDeviceSwappedInIsNeverWrittenThrough) {
  const struct {
    const char* what;
    std::function<void()> swapIn;
  } cases[] = {
      {"a symbolic link to another file", [] { ASSERT_EQ(symlink("other", UserFileName), 0); }},
      {"a fifo", [] { ASSERT_EQ(mkfifo(UserFileName, 0666), 0); }},
      {"a device node",
       [] {
         if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
         ASSERT_EQ(mknod(UserFileName, S_IFCHR | 0666, makedev(1, 3)), 0);  // like /dev/null
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    WriteBytes("other", FileBytes(Players(2)));
    WriteBytes(UserFileName, FileBytes(Players(4)));
    Load();
    table[2].Deleted = 1;
    fs::remove(UserFileName);
    c.swapIn();
    auto type = fs::symlink_status(UserFileName).type();

    // Run where a hang would be caught.
    int status = RunInChild([this] {
      alarm(10);
      return static_cast<int>(WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Outcome);
    });
    EXPECT_EQ(status, static_cast<int>(WriteBackOutcome::ChangedOnDisk));
    EXPECT_EQ(fs::symlink_status(UserFileName).type(), type);

    status = RunInChild([this] {
      alarm(10);
      return static_cast<int>(
          WriteUserTable(userFile, table, WriteBackMode::OverwriteAnyway).Outcome);
    });
    EXPECT_EQ(status, static_cast<int>(WriteBackOutcome::Written));
    // The name is replaced; what stood there, and a link's target, are not.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(UserFileName)));
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    EXPECT_EQ(ReadBytes("other"), FileBytes(Players(2)));
    EXPECT_TRUE(StrayFiles().empty());
  }
}

// A child that holds an exclusive lock on the file for holdMs, then ends.
// Returns once the lock is taken.
pid_t HoldLock(int holdMs) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(UserFileName, O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(2);
    usleep(holdMs * 1000);
    _exit(0);
  }
  close(ready[1]);
  char c;
  if (read(ready[0], &c, 1) != 1) pid = -1;
  close(ready[0]);
  return pid;
}

TEST_F(WriteBackTest, ALockHeldElsewhereIsWaitedForAWhile) {
  const struct {
    const char* what;
    int holdMs;
    WriteBackOutcome afterWait;
  } cases[] = {
      {"released within the wait", 800, WriteBackOutcome::Written},
      {"held past the wait", LockWaitMs + 2000, WriteBackOutcome::Locked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(UserFileName, FileBytes(Players(4)));
    Load();
    table[2].Deleted = 1;
    pid_t holder = HoldLock(c.holdMs);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Locked);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Write(WriteBackMode::WaitForLock), c.afterWait);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(LockWaitMs + 1000));
    if (c.afterWait == WriteBackOutcome::Written) {
      EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    } else {
      EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
      // Asked again, the operator may write over the lock.
      EXPECT_EQ(Write(WriteBackMode::OverwriteAnyway), WriteBackOutcome::Written);
      EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
  }
}

TEST_F(WriteBackTest, AFileRenamedInWhileTheLockWasAwaitedIsComparedInTurn) {
  // Another write-back holds its lock on the file, renames its own new file
  // in, and lets go; this one, waiting on the old file, must not take the
  // old, nameless file's bytes for the file.
  WriteBytes(UserFileName, FileBytes(Players(4)));
  Load();
  table[2].Deleted = 1;
  auto theirs = FileBytes(Players(4));
  theirs[28] = 99;  // their change: HighScore of record 1
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  if (other == 0) {
    int fd = open(UserFileName, O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(2);
    usleep(400 * 1000);
    WriteBytes("their-new", theirs);
    if (rename("their-new", UserFileName) != 0) _exit(3);
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Write(WriteBackMode::WaitForLock), WriteBackOutcome::ChangedOnDisk);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(UserFileName), theirs);
  // Asked again, the operator may still write over their change.
  EXPECT_EQ(Write(WriteBackMode::OverwriteAnyway), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
}

TEST_F(WriteBackTest, ALoadWaitsForAWriterThatLocksAndReadsAllItWrote) {
  // The writer locks, cuts the file, and writes its records in two halves
  // with a pause between; the load must not see the half.
  WriteBytes(UserFileName, FileBytes(Players(1)));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(UserFileName, O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0 || ftruncate(fd, 0) != 0) _exit(1);
    auto bytes = FileBytes(Players(10));
    if (write(fd, bytes.data(), 225) != 225) _exit(2);
    if (write(ready[1], "x", 1) != 1) _exit(3);
    usleep(500 * 1000);
    if (write(fd, bytes.data() + 225, bytes.size() - 225) !=
        static_cast<ssize_t>(bytes.size() - 225))
      _exit(4);
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  Load();
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(table.RecordCount, 10);
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(10)));
}

TEST_F(WriteBackTest, ALoadRacingAnUnlockedWriterSeesOneWholeVersionOrSaysItKeepsChanging) {
  // Without a lock, a writer cuts the file and writes one version or the
  // other, over and over.
  const auto shorter = FileBytes(Players(30));
  const auto longer = FileBytes(Players(200));
  WriteBytes(UserFileName, shorter);
  // What the writer did, as the test sees it: its changes to the file, and
  // the times it left a cut file alone for half as long as a settled file
  // stands still (the file's times are coarser than the writer's clock). A
  // scheduler (or valgrind) that holds the writer that long can make a cut
  // file look settled, and the load then rightly takes it as it is.
  struct WriterLog {
    std::atomic<long> Changes{0};
    std::atomic<long> Stalls{0};
  };
  void* shared =
      mmap(nullptr, sizeof(WriterLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  WriterLog& log = *new (shared) WriterLog;
  pid_t writer = fork();
  if (writer == 0) {
    auto last = std::chrono::steady_clock::now();
    auto changed = [&](bool leftCut) {
      auto now = std::chrono::steady_clock::now();
      if (leftCut && now - last >= std::chrono::milliseconds(StillMs / 2)) ++log.Stalls;
      last = now;
      ++log.Changes;
    };
    for (int round = 0;; ++round) {
      const auto& bytes = round % 2 == 0 ? shorter : longer;
      int fd = open(UserFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(1);
      changed(false);
      // In pieces, as a program that writes record by record would, with
      // a pause now and then between the versions.
      for (size_t at = 0; at < bytes.size(); at += 45 * 10) {
        size_t n = std::min<size_t>(45 * 10, bytes.size() - at);
        if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) _exit(2);
        changed(true);
        usleep(1000);
      }
      close(fd);
      if (round % 8 == 7) usleep(300 * 1000);
    }
  }
  // Whether the writer has stalled since it had `before` stalls, asked once
  // it has changed the file again after the load.
  auto writerStalled = [&](long before) {
    long changes = log.Changes;
    for (int i = 0; i < 500 && log.Changes == changes; ++i) usleep(10000);
    return log.Stalls > before;
  };
  constexpr int Starts = 20;
  int loaded = 0, unsettled = 0, stalled = 0;
  for (int start = 0; start < Starts; ++start) {
    const long stallsBefore = log.Stalls;
    UserFile file(UserFileName);  // real waits: the settle rule is what is tested
    LoadResult r = LoadUserFile(file, table);
    if (r.Outcome == LoadOutcome::Failed &&
        r.Failure.Detail.find("keeps changing") != std::string::npos) {
      EXPECT_EQ(r.Failure.Detail, "QUIZMAR.USR keeps changing; try again.");
      EXPECT_EQ(r.Failure.ErrorNumber, error_number::ShortRead);
      ++unsettled;
      continue;
    }
    std::vector<unsigned char> seen;
    if (r.Outcome == LoadOutcome::Loaded) {
      for (int slot = 1; slot <= table.RecordCount; ++slot) {
        const UserRecord record = EncodeRecord(table[slot]);
        seen.insert(seen.end(), record.Bytes.begin(), record.Bytes.end());
      }
    }
    if (seen != shorter && seen != longer && writerStalled(stallsBefore)) {
      ++stalled;
      continue;
    }
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
    ASSERT_TRUE(table.RecordCount == 30 || table.RecordCount == 200) << table.RecordCount;
    EXPECT_EQ(seen, table.RecordCount == 30 ? shorter : longer);
    ++loaded;
  }
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  munmap(shared, sizeof(WriterLog));
  EXPECT_EQ(loaded + unsettled + stalled, Starts);
  // The writer pauses long enough for some starts to load.
  EXPECT_GT(loaded, 0);
}

TEST_F(WriteBackTest, AFileThatNeverStandsStillIsReportedAsSuch) {
  const auto bytes = FileBytes(Players(30));
  WriteBytes(UserFileName, bytes);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(UserFileName, O_WRONLY);
    for (;;) {
      if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) _exit(1);
      usleep(5000);
    }
  }
  auto began = std::chrono::steady_clock::now();
  LoadResult r = LoadUserFile(userFile, table);
  auto took = std::chrono::steady_clock::now() - began;
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(r.Outcome, LoadOutcome::Failed);
  EXPECT_EQ(r.Failure.Detail, "QUIZMAR.USR keeps changing; try again.");
  EXPECT_EQ(r.Failure.ErrorNumber, error_number::ShortRead);
  EXPECT_EQ(r.Failure.Place.Segment, 0x0001);
  EXPECT_EQ(r.Failure.Place.Offset, 0x0060);
  // It tries for about a second, not for ever.
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(WriteBackTest, AWriteBackThatChangesNothingKeepsEveryByte) {
  // Short texts over varied cells, length bytes of 0 and at capacity.
  std::vector<TestRecord> players = Players(6);
  players[0].name = "";
  players[1].date = "";
  players[2].name = std::string(25, 'N');
  players[3].filler = 0xFF;
  auto bytes = FileBytes(players);
  WriteBytes(UserFileName, bytes);
  Load();
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), bytes);
}

TEST_F(WriteBackTest, ADeletedRecordsBytesAppearNowhereInTheFileWritten) {
  TestRecord secret{"SECRET PASSWORD 12345678", 1, 2, 3, "SECRETS!", 4};
  std::vector<TestRecord> players = {Players(1)[0], secret, Players(3)[2]};
  players[0].filler = players[2].filler = ' ';
  WriteBytes(UserFileName, FileBytes(players));
  Load();
  table[2].Deleted = 1;
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  auto written = ReadBytes(UserFileName);
  std::string text(written.begin(), written.end());
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  EXPECT_EQ(text.find("PASS"), std::string::npos);
  EXPECT_EQ(written, FileBytes({players[0], players[2]}));
}

TEST_F(WriteBackTest, AStopRequestedWritesNothingAndLeavesNoFileBehind) {
  WriteBytes(UserFileName, FileBytes(Players(4)));
  fs::create_hard_link(UserFileName, "other");  // the in-place path too
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by rename");
    if (!inPlace) fs::remove("other");
    stop = 0;
    Load();
    table[2].Deleted = 1;
    stop = 1;
    EXPECT_EQ(WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Outcome,
              WriteBackOutcome::Interrupted);
    EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Interrupted);
    stop = 0;
    if (!inPlace) fs::create_hard_link(UserFileName, "other");
  }
}

// An extended attribute, and a POSIX ACL that adds a named user to the mode.
void GiveAttributes(const char* path, mode_t mode) {
  ASSERT_EQ(setxattr(path, "user.origin", "quizmar", 7, 0), 0) << std::strerror(errno);
  const uint32_t undefined = 0xFFFFFFFF;
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  struct {
    uint32_t version = 2;
    Entry entries[5];
  } acl{2,
        {{0x01, static_cast<uint16_t>(mode >> 6 & 7), undefined},
         {0x02, 4, 1234},
         {0x04, static_cast<uint16_t>(mode >> 3 & 7), undefined},
         {0x10, static_cast<uint16_t>(mode >> 3 & 7), undefined},
         {0x20, static_cast<uint16_t>(mode & 7), undefined}}};
  ASSERT_EQ(setxattr(path, "system.posix_acl_access", &acl, sizeof acl, 0), 0)
      << std::strerror(errno);
}

std::string Attribute(const char* path, const char* name) {
  char value[256];
  ssize_t n = getxattr(path, name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

TEST_F(WriteBackTest, OwnerGroupModeAndAttributesAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up owners and drop privileges";
  constexpr int Games = 60;
  const struct {
    const char* what;
    mode_t folderMode;
    int folderGroup;
    mode_t fileMode;
    int fileGroup;
    bool asNobody;
  } cases[] = {
      {"by root, replaced by rename", 0755, 0, 0664, Games, false},
      {"by a group member in a group-writable folder", 02775, Games, 0664, Games, true},
      {"by another user in a sticky folder", 01777, 0, 0666, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("shared");
    fs::create_directory("shared");
    ASSERT_EQ(chown("shared", 0, c.folderGroup), 0);
    ASSERT_EQ(chmod("shared", c.folderMode), 0);
    const char* file = "shared/QUIZMAR.USR";
    WriteBytes(file, FileBytes(Players(4)));
    ASSERT_EQ(chown(file, 0, c.fileGroup), 0);
    ASSERT_EQ(chmod(file, c.fileMode), 0);
    GiveAttributes(file, c.fileMode);
    std::string acl = Attribute(file, "system.posix_acl_access");
    struct stat before;
    ASSERT_EQ(stat(file, &before), 0);

    int status = RunInChild([&] {
      if (c.asNobody && !DropToNobodyInGroup(Games)) return 99;
      if (chdir("shared") != 0) return 98;
      if (LoadUserFile(userFile, table).Outcome != LoadOutcome::Loaded) return 97;
      table[2].Deleted = 1;
      WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
      return r.Outcome == WriteBackOutcome::Written ? 0 : 100 + static_cast<int>(r.Outcome);
    });
    EXPECT_EQ(status, 0);
    struct stat after;
    ASSERT_EQ(stat(file, &after), 0);
    EXPECT_EQ(ReadBytes(file), TableBytes());
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, static_cast<gid_t>(c.fileGroup));
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(Attribute(file, "user.origin"), "quizmar");
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    // Another user cannot give a new file root's ownership: in place.
    if (c.asNobody) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_TRUE(::StrayFiles("shared").empty());
  }
}

}  // namespace

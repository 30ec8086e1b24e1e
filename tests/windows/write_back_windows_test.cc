// The Windows write-back on real files under a real second process: the
// bytes written, a file changed on disk, a file held by another program with
// and without delete sharing, and a lock held elsewhere.
#include <chrono>
#include <filesystem>

#include "userfile/stop_control.h"
#include "windows/file_holder_process.h"
#include "windows/user_file_fixture.h"

namespace fs = std::filesystem;

namespace {

using WriteBackTest = WindowsFileTest;

TEST_F(WriteBackTest, WritesTheUnmarkedRecordsAndRemembersTheFileWritten) {
  LoadFour();
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
  EXPECT_FALSE(table.Modified);
  EXPECT_TRUE(StrayFiles().empty());
  // The file written is the one the next write-back compares with.
  table[2].Deleted = 0;
  EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
  EXPECT_TRUE(StrayFiles().empty());
}

struct DiskChange {
  const char* what;
  void (*change)();
};

const DiskChange Changes[] = {
    {"a record changed",
     [] {
       auto bytes = FileBytes(Players(4));
       bytes[28] = 99;  // HighScore of record 1
       WriteBytes(UserFileName, bytes);
     }},
    {"a record appended", [] { WriteBytes(UserFileName, FileBytes(Players(5))); }},
    {"replaced by a move",
     [] {
       WriteBytes("new", FileBytes(Players(4)));
       MoveFileExW(L"new", L"QUIZMAR.USR", MOVEFILE_REPLACE_EXISTING);
     }},
    {"removed", [] { fs::remove(UserFileName); }},
    {"truncated", [] { fs::resize_file(UserFileName, 45); }},
};

TEST_F(WriteBackTest, AFileChangedOnDiskIsWrittenOnlyWhenAskedAgain) {
  for (const DiskChange& c : Changes) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    LoadFour();
    c.change();
    bool existed = fs::exists(UserFileName);
    auto before = existed ? ReadBytes(UserFileName) : std::vector<unsigned char>{};
    uint64_t identity = IdentityOf(UserFileName);

    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::ChangedOnDisk);
    EXPECT_EQ(fs::exists(UserFileName), existed);
    if (existed) {
      EXPECT_EQ(ReadBytes(UserFileName), before);
    }
    EXPECT_EQ(IdentityOf(UserFileName), identity);
    EXPECT_TRUE(table.Modified);
    EXPECT_TRUE(StrayFiles().empty());

    EXPECT_EQ(Write(WriteBackMode::OverwriteAnyway), WriteBackOutcome::Written);
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
  }
}

TEST_F(WriteBackTest, AFileHeldOpenElsewhereIsReplacedOrRewrittenInPlace) {
  const struct {
    const char* what;
    const wchar_t* sharing;
    bool inPlace;  // the file stays the one the holder has open
  } cases[] = {
      {"held with delete sharing", L"rwd", false},
      {"held without delete sharing", L"rw", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    LoadFour();
    uint64_t identity = IdentityOf(UserFileName);
    FileHolderProcess holder(fs::absolute(UserFileName).wstring(), c.sharing, L"none");
    ASSERT_TRUE(holder.Started());
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    EXPECT_EQ(IdentityOf(UserFileName) == identity, c.inPlace);
    EXPECT_EQ(holder.Release(), 0u);
    // The old file, replaced, goes once the holder lets it go.
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    // Remembered either way: the next write-back finds the file as written.
    table[2].Deleted = 0;
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
    EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
  }
}

TEST_F(WriteBackTest, AFileLockedOrHeldWithoutSharingElsewhereIsLockedAfterTheWait) {
  const struct {
    const char* what;
    const wchar_t* sharing;
    const wchar_t* lock;
  } cases[] = {
      {"an exclusive lock", L"rwd", L"exclusive"},
      {"a shared lock", L"rwd", L"shared"},
      {"opened without sharing", L"-", L"none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    LoadFour();
    {
      FileHolderProcess holder(fs::absolute(UserFileName).wstring(), c.sharing, c.lock);
      ASSERT_TRUE(holder.Started());
      EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Locked);
      auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Write(WriteBackMode::WaitForLock), WriteBackOutcome::Locked);
      auto waited = std::chrono::steady_clock::now() - start;
      EXPECT_GE(waited, std::chrono::milliseconds(LockWaitMs - LockStepMs));
      EXPECT_TRUE(table.Modified);
    }
    EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
    EXPECT_TRUE(StrayFiles().empty());
    // Once the holder lets go, the write-back goes through.
    EXPECT_EQ(Write(WriteBackMode::CompareFirst), WriteBackOutcome::Written);
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
  }
}

}  // namespace

// The Windows write-back on real files under a real second process: the
// bytes written, a file changed on disk, a file held by another program with
// and without delete sharing, and a lock held elsewhere, at write-back, at
// load and at the repair.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "userfile/check_places.h"
#include "userfile/error_numbers.h"
#include "userfile/repair_user_file.h"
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

// Whether the system renames a file over another in one step even while
// that one is open (Windows 10 on NTFS; not Wine 8, nor older systems).
bool RenamesOverOpenFiles() {
  WriteText("rename-from", "a");
  WriteText("rename-to", "b");
  std::wstring to = fs::absolute("rename-to").wstring();
  HANDLE from = CreateFileW(L"rename-from", DELETE | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  struct {
    DWORD Flags;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[MAX_PATH];
  } info{0x1 | 0x2, nullptr, static_cast<DWORD>(to.size() * sizeof(wchar_t)), {}};
  to.copy(info.FileName, MAX_PATH - 1);
  bool renamed = SetFileInformationByHandle(from, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), &info,
                                            sizeof info) != 0;
  CloseHandle(from);
  fs::remove("rename-from");
  fs::remove("rename-to");
  return renamed;
}

TEST_F(WriteBackTest, AFileHeldOpenElsewhereIsReplacedOrRewrittenInPlace) {
  // A file another program holds open is replaced only where the system
  // can rename over it in one step; elsewhere it is rewritten in place.
  bool replaceable = RenamesOverOpenFiles();
  const struct {
    const char* what;
    const wchar_t* sharing;
    bool inPlace;  // the file stays the one the holder has open
  } cases[] = {
      {"held with delete sharing", L"rwd", !replaceable},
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

TEST_F(WriteBackTest, AStopAskedForDuringTheWaitEndsItAndWritesNothing) {
  LoadFour();
  FileHolderProcess holder(fs::absolute(UserFileName).wstring(), L"rwd", L"exclusive");
  ASSERT_TRUE(holder.Started());
  int polls = 0;
  userFile.SetStopPoll([&] {
    if (++polls == 3) stop = 1;
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Write(WriteBackMode::WaitForLock), WriteBackOutcome::Interrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(LockWaitMs / 2));
  EXPECT_EQ(holder.Release(), 0u);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(4)));
  EXPECT_TRUE(StrayFiles().empty());
}

// A file that another program keeps locked or unshared past the wait: one
// opened without sharing cannot be opened at all; under a lock, Windows
// refuses the read (its locks are mandatory), while Wine, whose reads do
// not look at locks, lets the load read it.
TEST_F(WriteBackTest, ALoadWaitsForAFileHeldElsewhereThenSaysWhereItFailed) {
  const struct {
    const char* what;
    const wchar_t* sharing;
    const wchar_t* lock;
    CheckPlace where;
  } cases[] = {
      {"an exclusive lock", L"rwd", L"exclusive", place::LoadRead},
      {"opened without sharing", L"-", L"none", place::LoadOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(UserFileName, FileBytes(Players(4)));
    FileHolderProcess holder(fs::absolute(UserFileName).wstring(), c.sharing, c.lock);
    ASSERT_TRUE(holder.Started());
    auto start = std::chrono::steady_clock::now();
    LoadResult r = LoadUserFile(userFile, table);
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(LockWaitMs - LockStepMs));
    if (r.Outcome == LoadOutcome::Loaded && c.where.Offset == place::LoadRead.Offset) {
      std::printf("the read went through the lock: locks are not mandatory here\n");
      EXPECT_EQ(table.RecordCount, 4);
    } else {
      ASSERT_EQ(r.Outcome, LoadOutcome::Failed);
      EXPECT_EQ(r.Failure.ErrorNumber, error_number::AccessDenied) << r.Failure.Detail;
      EXPECT_EQ(r.Failure.Place.Offset, c.where.Offset) << r.Failure.Detail;
      EXPECT_NE(r.Failure.Detail.find(UserFileName), std::string::npos);
    }
    EXPECT_EQ(holder.Release(), 0u);
    // Let go, it loads.
    EXPECT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
  }
}

TEST_F(WriteBackTest, ARepairOfADamagedFileHeldElsewhereIsLockedAndWritesNothing) {
  LoadFour();
  const std::vector<unsigned char> damaged(10, 7);
  const struct {
    const char* what;
    const wchar_t* sharing;
    const wchar_t* lock;
  } cases[] = {
      {"an exclusive lock", L"rwd", L"exclusive"},
      {"opened without sharing", L"-", L"none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(UserFileName, damaged);
    FileHolderProcess holder(fs::absolute(UserFileName).wstring(), c.sharing, c.lock);
    ASSERT_TRUE(holder.Started());
    UserFile file(UserFileName, false, &stop);
    RepairResult r = RepairUserFile(file, table, FileDamage::Short);
    EXPECT_EQ(r.Outcome, RepairOutcome::Locked) << r.Failure.Detail;
    EXPECT_EQ(holder.Release(), 0u);
    EXPECT_EQ(ReadBytes(UserFileName), damaged);
    EXPECT_TRUE(StrayFiles().empty());
  }
}

}  // namespace

// What the Windows file-layer tests share: a user file of four players in a
// folder of its own, loaded into a table with record 2 marked deleted, and
// the file's identity as the system gives it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

// Short texts over varied cells, so that a write-back must keep each
// record's own bytes behind them.
inline std::vector<TestRecord> Players(int count) {
  return NumberedPlayers(count, PlayerTexts::Short);
}

// What the table writes: the loaded four records without record 2.
inline std::vector<unsigned char> TableBytes() {
  auto players = Players(4);
  players.erase(players.begin() + 1);
  return FileBytes(players);
}

// Volume serial and file index of what the name holds; 0 for nothing.
inline uint64_t IdentityOf(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return (static_cast<uint64_t>(info.dwVolumeSerialNumber) << 48) ^
         (static_cast<uint64_t>(info.nFileIndexHigh) << 32) ^ info.nFileIndexLow;
}

class WindowsFileTest : public ::testing::Test {
 protected:
  // Writes the four players and loads them, record 2 marked deleted.
  void LoadFour() {
    WriteBytes(UserFileName, FileBytes(Players(4)));
    LoadResult r = LoadUserFile(userFile, table);
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
    table[2].Deleted = 1;
    table.Modified = true;
  }
  WriteBackOutcome Write(WriteBackMode mode) {
    WriteBackResult r = WriteUserTable(userFile, table, mode);
    EXPECT_NE(r.Outcome, WriteBackOutcome::Failed)
        << r.Failure.ErrorNumber << " " << r.Failure.Detail;
    return r.Outcome;
  }
  std::vector<std::string> StrayFiles(const std::vector<std::string>& also = {}) const {
    std::vector<std::string> expected{UserFileName};
    expected.insert(expected.end(), also.begin(), also.end());
    return ::StrayFiles(folder.Path(), expected);
  }

  TempFolder folder;
  RescueFolder rescue;  // where a failed write-back's copy goes when not beside the file
  StopFlag stop = 0;
  UserFile userFile{UserFileName, false, &stop};
  UserTable table;
};

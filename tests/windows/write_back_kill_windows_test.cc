// A write-back killed at any moment, as by the task manager or a power cut
// to the process: the name always holds the old file or the new one, whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <random>
#include <string>

#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "userfile/record_fields.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"
#include "windows/sibling_program.h"

namespace {

// Starts the loop in the current folder; its handle once the first
// write-back is done, or null with what became of it in failure.
HANDLE StartLoop(std::string& failure, bool shrink = false) {
  static unsigned count = 0;
  std::wstring name =
      L"usredit-loop-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  std::wstring command = L"\"" + SiblingProgram(L"write_back_loop.exe") + L"\" " + name;
  if (shrink) command += L" shrink";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    failure = "it could not be started, error " + std::to_string(GetLastError());
    CloseHandle(started);
    return nullptr;
  }
  CloseHandle(info.hThread);
  HANDLE both[] = {started, info.hProcess};
  DWORD woken = WaitForMultipleObjects(2, both, FALSE, 30000);
  CloseHandle(started);
  if (woken != WAIT_OBJECT_0) {
    DWORD status = 0;
    // 3: its load failed; 4: its first write-back did.
    if (woken == WAIT_OBJECT_0 + 1 && GetExitCodeProcess(info.hProcess, &status))
      failure = "it ended with status " + std::to_string(status);
    else
      failure = "no write-back in 30 s";
    TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return nullptr;
  }
  return info.hProcess;
}

// Starts the loop, kills it after delay ms, and loads the file as the
// next start does, into table.
void KillThenStart(bool shrink, int delay, UserTable& table) {
  std::string failure;
  HANDLE loop = StartLoop(failure, shrink);
  ASSERT_NE(loop, nullptr) << "the write-back loop did not start: " << failure;
  Sleep(static_cast<DWORD>(delay));
  TerminateProcess(loop, 9);
  WaitForSingleObject(loop, 30000);
  CloseHandle(loop);
  UserFile file;
  LoadResult loaded = LoadUserFile(file, table);
  ASSERT_EQ(loaded.Outcome, LoadOutcome::Loaded) << loaded.Failure.Detail;
}

TEST(WriteBackKilled, TheNameAlwaysHoldsAWholeFile) {
  TempFolder folder;
  WriteBytes(UserFileName, FileBytes({Ann, Ben}));
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delayMs(0, 40);
  for (int attempt = 1; attempt <= 60; ++attempt) {
    auto table = std::make_unique<UserTable>();
    ASSERT_NO_FATAL_FAILURE(KillThenStart(false, delayMs(random), *table)) << "attempt " << attempt;
    ASSERT_EQ(table->RecordCount, 2) << "attempt " << attempt;
    int score = NumberOf((*table)[1], FieldId::HighScore);
    EXPECT_TRUE(score == 1 || score == 2) << "attempt " << attempt << ": " << score;
  }
}

// A file of 500 records whose length changes at every other write-back,
// which is rewritten in place wherever the system cannot rename over a file
// that is open (Wine): killed at any moment, the next start loads exactly
// the old records or exactly the new ones, and leaves nothing beside the
// file.
TEST(WriteBackKilled, TheNextStartLoadsTheOldRecordsOrTheNewOnes) {
  TempFolder folder;
  WriteBytes(UserFileName, FileBytes(NumberedPlayers(500, PlayerTexts::Full)));
  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> delayMs(0, 60);
  for (int attempt = 1; attempt <= 30; ++attempt) {
    auto table = std::make_unique<UserTable>();
    ASSERT_NO_FATAL_FAILURE(KillThenStart(true, delayMs(random), *table)) << "attempt " << attempt;
    // All 500 with the second record's score 1, or the 499 from the second
    // on with its score 2.
    if (table->RecordCount == 500) {
      EXPECT_EQ(NumberOf((*table)[2], FieldId::HighScore), 1) << "attempt " << attempt;
      EXPECT_EQ(NumberOf((*table)[500], FieldId::HighScore),
                NumberedPlayers(500, PlayerTexts::Full)[499].highScore);
    } else {
      ASSERT_EQ(table->RecordCount, 499) << "attempt " << attempt;
      EXPECT_EQ(NumberOf((*table)[1], FieldId::HighScore), 2) << "attempt " << attempt;
    }
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{}) << "attempt " << attempt;
    // Start the next round from the whole file again.
    WriteBytes(UserFileName, FileBytes(NumberedPlayers(500, PlayerTexts::Full)));
  }
}

}  // namespace

// The Windows load, backup, rescue copy and repair on real files, and the
// table from Windows error codes to the run-time error numbers.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/described_fields.h"
#include "text/wide_text_windows.h"
#include "userfile/check_places.h"
#include "userfile/error_numbers.h"
#include "userfile/file_calls.h"
#include "userfile/file_rules.h"
#include "userfile/repair_user_file.h"
#include "windows/user_file_fixture.h"

// After windows.h, which the fixture brings.
#include <aclapi.h>

namespace fs = std::filesystem;

namespace {

// Whether the read-only attribute keeps this process from writing a file:
// Wine run by root lets it write all the same.
bool ReadOnlyAttributeDenies() {
  // Finds out by trying: a one-byte file is made read-only and then opened for writing. Only a
  // refusal with ERROR_ACCESS_DENIED counts as denied, so an open that fails for another reason
  // gives false, as does one that succeeds.
  WriteBytes("probe", {1});
  SetFileAttributesW(L"probe", FILE_ATTRIBUTE_READONLY);
  HANDLE file = CreateFileW(L"probe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  bool denied = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // The attribute has to go first, since DeleteFileW refuses a read-only file and the probe would
  // stay in the folder.
  SetFileAttributesW(L"probe", FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(L"probe");
  return denied;
}

using LoadTest = WindowsFileTest;

// Encodes the loaded slots again and joins them, so one comparison with the written file covers
// the bytes of all four records and their order. Slots count from 1 while the described records
// count from 0, so table[3] is compared with element 2.
TEST_F(LoadTest, LoadsEveryRecordWithItsOwnBytes) {
  const auto bytes = FileBytes(Players(4));
  WriteBytes(UserFileName, bytes);
  LoadResult r = LoadUserFile(userFile, table);
  ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
  ASSERT_EQ(table.RecordCount, 4);
  std::vector<unsigned char> loaded;
  for (int slot = 1; slot <= 4; ++slot) {
    const UserRecord record = EncodeRecord(table[slot]);
    loaded.insert(loaded.end(), record.Bytes.begin(), record.Bytes.end());
  }
  EXPECT_EQ(loaded, bytes);
  EXPECT_EQ(DescribeFields(table[3]), DescribeRecords(Players(4))[2]);
}

// Each row puts something under the name, tries to load it into a fresh table and expects a
// failure with the given error number, placed at the open. The rows for folders and devices also
// fix the whole sentence, which names the path just as the caller spelled it, as in "conin$" or
// "sub\CONOUT$".
TEST_F(LoadTest, AFileThatCannotBeOpenedStopsWithItsErrorNumberAtTheOpen) {
  const struct {
    const char* what;
    const char* path;
    void (*prepare)();
    LoadAccess access;
    int errorNumber;
    bool needsReadOnlyAttribute = false;
    const char* says = nullptr;  // the sentence, where it is the program's own
  } cases[] = {
      {"missing file", "QUIZMAR.USR", [] {}, LoadAccess::ReadWrite, error_number::FileNotFound},
      {"missing folder", "gone\\QUIZMAR.USR", [] {}, LoadAccess::ReadWrite,
       error_number::PathNotFound},
      {"read-only file", "QUIZMAR.USR",
       [] {
         // The content is a whole file of two players, so the attribute alone can make the load
         // fail.
         WriteBytes(UserFileName, FileBytes(Players(2)));
         SetFileAttributesW(L"QUIZMAR.USR", FILE_ATTRIBUTE_READONLY);
       },
       LoadAccess::ReadWrite, error_number::AccessDenied, true},
      {"folder under the name, to list", "QUIZMAR.USR", [] { fs::create_directory(UserFileName); },
       LoadAccess::ReadOnly, error_number::AccessDenied, false,
       "QUIZMAR.USR is not a regular file."},
      {"folder under the name, to edit", "QUIZMAR.USR", [] { fs::create_directory(UserFileName); },
       LoadAccess::ReadWrite, error_number::AccessDenied, false,
       "QUIZMAR.USR is not a regular file."},
      {"a device", "NUL", [] {}, LoadAccess::ReadWrite, error_number::AccessDenied, false,
       "NUL is not a regular file."},
      {"the console", "CON", [] {}, LoadAccess::ReadOnly, error_number::AccessDenied, false,
       "CON is not a regular file."},
      {"the console's input", "conin$", [] {}, LoadAccess::ReadWrite, error_number::AccessDenied,
       false, "conin$ is not a regular file."},
      {"the console's output", "sub\\CONOUT$", [] {}, LoadAccess::ReadOnly,
       error_number::AccessDenied, false, "sub\\CONOUT$ is not a regular file."},
  };
  const bool readOnlyDenies = ReadOnlyAttributeDenies();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsReadOnlyAttribute && !readOnlyDenies) {
      std::printf("skipped: %s (the read-only attribute does not deny writing here)\n", c.what);
      continue;
    }
    // Clears what the row before left: the attribute first, because a read-only file can resist
    // deletion, then the file or folder itself. With nothing there the call merely fails, and its
    // result is not looked at.
    SetFileAttributesW(L"QUIZMAR.USR", FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(UserFileName);
    c.prepare();
    UserFile file(c.path);
    UserTable loaded;
    LoadResult r = LoadUserFile(file, loaded, c.access);
    ASSERT_EQ(r.Outcome, LoadOutcome::Failed);
    EXPECT_EQ(r.Failure.ErrorNumber, c.errorNumber) << r.Failure.Detail;
    EXPECT_EQ(r.Failure.Place.Segment, place::LoadOpen.Segment);
    EXPECT_EQ(r.Failure.Place.Offset, place::LoadOpen.Offset);
    EXPECT_NE(r.Failure.Detail.find(c.path), std::string::npos) << r.Failure.Detail;
    if (c.says != nullptr) {
      EXPECT_EQ(r.Failure.Detail, c.says);
    }
  }
  SetFileAttributesW(L"QUIZMAR.USR", FILE_ATTRIBUTE_NORMAL);
}

// The user the tests run as.
PSID CurrentUser() {
  // Built once and kept for the whole run, because the returned SID points into these bytes.
  // Handing the vector out of the lambda keeps its heap block, so the pointer that the system
  // stored inside it stays valid; a copy of the bytes would still point into the old block.
  static std::vector<unsigned char> user = [] {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    // With no buffer this call fails as expected but leaves the needed byte count in size; the
    // second call then fills a buffer of that length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> bytes(size);
    GetTokenInformation(token, TokenUser, bytes.data(), size, &size);
    CloseHandle(token);
    return bytes;
  }();
  return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// The copies of the user's own work (a journal, a rescue copy) are for the
// user alone, whatever access the folder hands down; a new file that takes
// the user file's place keeps the folder's.
TEST_F(LoadTest, ACopyOfTheUsersOwnIsForTheUserAlone) {
  StopControl stop(nullptr);
  std::unique_ptr<FileCalls> calls = MakeSystemFileCalls(stop);
  FolderRef folder;
  ASSERT_EQ(calls->OpenFolderOf("QUIZMAR.USR", folder), 0);
  // Both kinds of file must be created and have a readable access list. Who is let in is checked
  // for the user's own file alone, since the list of an ordinary one depends on the folder.
  for (bool onlyTheUser : {true, false}) {
    SCOPED_TRACE(onlyTheUser ? "the user's own" : "an ordinary new file");
    const std::string name = onlyTheUser ? "own" : "ordinary";
    FileId file = NoFile;
    ASSERT_EQ(calls->CreateExclusive(folder, name, onlyTheUser, file), 0);
    calls->Close(file);
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(
        GetNamedSecurityInfoW(WideFromUtf8(name).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor),
        ERROR_SUCCESS);
    // Wine keeps no access list of its own: it makes one up from the file's
    // mode, so only who is let in can be checked everywhere.
    bool world = false, user = false;
    // A null list means that everyone has access. The loop then finds no entry, user stays false,
    // and the check for the user's own file fails as it must.
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      // Entries of other types, such as denials, let nobody in and are passed over. The cast to
      // ACCESS_ALLOWED_ACE holds only for the type tested here.
      if (!GetAce(list, i, reinterpret_cast<void**>(&ace)) ||
          ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
        continue;
      // SidStart is just the first word of a SID of variable length that lies inside the entry, so
      // its address serves as the SID.
      PSID sid = &ace->SidStart;
      // Three groups count as the world: Everyone, all authenticated users and the built-in Users
      // group. One entry for any of them is enough, and later entries cannot reset the flag.
      world = world || IsWellKnownSid(sid, WinWorldSid) ||
              IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
              IsWellKnownSid(sid, WinBuiltinUsersSid);
      user = user || EqualSid(sid, CurrentUser());
    }
    if (onlyTheUser) {
      EXPECT_TRUE(user);
      EXPECT_FALSE(world);
    }
    // The list points into the descriptor, so this one call frees both, and it must come after the
    // loop.
    LocalFree(descriptor);
  }
}

// A path longer than MAX_PATH is taken in the form that lifts the limit.
TEST_F(LoadTest, AFileDeeperThanMaxPathLoadsAndIsWrittenBack) {
  std::string path;
  // Each part has 27 characters: 24 of name, two digits (10 to 21) and the backslash. Twelve parts
  // make 324, already over the 260 of MAX_PATH before the file name is added.
  for (int i = 0; i < 12; ++i) path += "folder_with_a_long_name_" + std::to_string(10 + i) + "\\";
  ASSERT_GT(path.size(), 260u);
  fs::create_directories(fs::path(WideFromUtf8(path)));
  path += UserFileName;
  std::FILE* out =
      _wfopen(WideFromUtf8("\\\\?\\" + fs::current_path().string() + "\\" + path).c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  const auto bytes = FileBytes(Players(3));
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  // The path goes in relative and without the prefix, so the load and the write-back have to find
  // the long form by themselves.
  UserFile deep(path);
  ASSERT_EQ(LoadUserFile(deep, table).Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(table.RecordCount, 3);
  table[1].Deleted = 1;
  WriteBackResult r = WriteUserTable(deep, table, WriteBackMode::CompareFirst);
  EXPECT_EQ(r.Outcome, WriteBackOutcome::Written) << r.Failure.Detail;
  // Loading through a new UserFile shows what reached the disk: three records less the deleted one
  // leave two.
  UserFile again(path);
  ASSERT_EQ(LoadUserFile(again, table).Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(table.RecordCount, 2);
}

TEST_F(LoadTest, AReadOnlyFileLoadsForReadingOnly) {
  WriteBytes(UserFileName, FileBytes(Players(2)));
  SetFileAttributesW(L"QUIZMAR.USR", FILE_ATTRIBUTE_READONLY);
  LoadResult r = LoadUserFile(userFile, table, LoadAccess::ReadOnly);
  // Lifted before the outcome is checked, since a failed ASSERT returns at once and would leave a
  // read-only file for the folder's cleanup.
  SetFileAttributesW(L"QUIZMAR.USR", FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
  EXPECT_EQ(table.RecordCount, 2);
}

// Every case must end the same way: the user file holds the three remaining records and the backup
// holds the four that were there before.
TEST_F(LoadTest, TheBackupHoldsTheOldBytesAndReplacesAnOlderOneNeverWritingThroughIt) {
  const struct {
    const char* what;
    bool olderBackup;
    bool linkedToOther;  // the older backup is a hard link to "other"
  } cases[] = {
      {"first backup", false, false},
      {"over an older backup", true, false},
      {"over a backup linked to another file", true, true},
  };
  UserFile backedUp(UserFileName, true, &stop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the backup of the previous case would count as an older one. Removing a name
    // that does not exist is no error.
    fs::remove("QUIZMAR.BAK");
    fs::remove("other");
    if (c.linkedToOther) {
      WriteBytes("other", FileBytes(Players(1)));
      // Both names now lead to the same content, so a backup written into the existing QUIZMAR.BAK
      // would change "other" as well.
      ASSERT_TRUE(CreateHardLinkW(L"QUIZMAR.BAK", L"other", nullptr));
    } else if (c.olderBackup) {
      WriteBytes("QUIZMAR.BAK", FileBytes(Players(1)));
    }
    // The case before left only three records here, so the file is written and loaded afresh.
    WriteBytes(UserFileName, FileBytes(Players(4)));
    ASSERT_EQ(LoadUserFile(backedUp, table).Outcome, LoadOutcome::Loaded);
    table[2].Deleted = 1;
    WriteBackResult r = WriteUserTable(backedUp, table, WriteBackMode::CompareFirst);
    ASSERT_EQ(r.Outcome, WriteBackOutcome::Written) << r.Failure.Detail;
    EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
    EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), FileBytes(Players(4)));
    if (c.linkedToOther) {
      // The single player is still there, so the backup took over the name with a new file instead
      // of overwriting the old content.
      EXPECT_EQ(ReadBytes("other"), FileBytes(Players(1)));
    }
    EXPECT_EQ(backedUp.BackupPath(), "QUIZMAR.BAK");
    EXPECT_TRUE(StrayFiles({"QUIZMAR.BAK", "other"}).empty());
  }
}

// Putting a new file under the name would leave "other" with the old four records and give
// QUIZMAR.USR a new identity. The equal bytes under both names and the unchanged identity rule
// that out.
TEST_F(LoadTest, AFileWithAnotherHardLinkIsRewrittenInPlaceForBoth) {
  WriteBytes(UserFileName, FileBytes(Players(4)));
  ASSERT_TRUE(CreateHardLinkW(L"other", L"QUIZMAR.USR", nullptr));
  uint64_t identity = IdentityOf(UserFileName);
  ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
  table[2].Deleted = 1;
  WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
  ASSERT_EQ(r.Outcome, WriteBackOutcome::Written) << r.Failure.Detail;
  EXPECT_EQ(ReadBytes(UserFileName), TableBytes());
  EXPECT_EQ(ReadBytes("other"), TableBytes());
  EXPECT_EQ(IdentityOf(UserFileName), identity);
  EXPECT_TRUE(StrayFiles({"other"}).empty());
}

TEST_F(LoadTest, AFailedWriteBackLeavesTheTableInARescueCopy) {
  fs::create_directory("sub");
  WriteBytes("sub\\QUIZMAR.USR", FileBytes(Players(4)));
  UserFile inSub("sub\\QUIZMAR.USR", false, &stop);
  ASSERT_EQ(LoadUserFile(inSub, table).Outcome, LoadOutcome::Loaded);
  table[2].Deleted = 1;
  // The folder disappears between load and write-back, so the changed table exists only in memory
  // and a copy beside the file is impossible.
  fs::remove_all("sub");
  WriteBackResult r = WriteUserTable(inSub, table, WriteBackMode::CompareFirst);
  ASSERT_EQ(r.Outcome, WriteBackOutcome::Failed);
  EXPECT_EQ(r.Failure.ErrorNumber, error_number::PathNotFound);
  EXPECT_EQ(r.Failure.Detail, "the folder sub no longer exists.");
  auto copies = rescue.Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadBytes(copies[0]), TableBytes());
  // The message has to name the very copy found in the rescue folder, since that is how the user
  // learns where the changes went.
  EXPECT_EQ(r.Failure.Aftermath, "your changes are in " + copies[0].string() + ".");
}

// The damage is what the caller claims, and the repair must compare it with the disk before
// writing. For "said short, yet mended" the name holds a whole file of two players, so the outcome
// is ChangedOnDisk and those bytes stay. One loaded table serves all four cases.
TEST_F(LoadTest, ARepairWritesAMissingOrDamagedFileOnlyWhereItStillIs) {
  WriteBytes(UserFileName, FileBytes(Players(4)));
  ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
  table[2].Deleted = 1;
  const struct {
    const char* what;
    FileDamage damage;
    const char* before;  // what the name holds first; null: nothing
    RepairOutcome outcome;
  } cases[] = {
      {"missing", FileDamage::Missing, nullptr, RepairOutcome::Written},
      {"short", FileDamage::Short, "short", RepairOutcome::Written},
      {"said missing, yet there", FileDamage::Missing, "short", RepairOutcome::ChangedOnDisk},
      {"said short, yet mended", FileDamage::Short, "whole", RepairOutcome::ChangedOnDisk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFileName);
    std::vector<unsigned char> before;
    if (c.before != nullptr) {
      before = std::string(c.before) == "short" ? std::vector<unsigned char>(10, 7)
                                                : FileBytes(Players(2));
      WriteBytes(UserFileName, before);
    }
    UserFile damaged(UserFileName, false, &stop);
    RepairResult r = RepairUserFile(damaged, table, c.damage);
    EXPECT_EQ(r.Outcome, c.outcome) << r.Failure.Detail;
    // With "missing" refuted by ten bytes on disk, those ten bytes must still be there; in the
    // cases that write, the three remaining records take their place.
    EXPECT_EQ(ReadBytes(UserFileName), c.outcome == RepairOutcome::Written ? TableBytes() : before);
    if (c.outcome == RepairOutcome::Written) {
      // The size before the repair: 0 for the missing file, 10 for the short one.
      EXPECT_EQ(r.OldSize, static_cast<long long>(before.size()));
    }
    EXPECT_TRUE(StrayFiles().empty());
  }
}

// Checks the mapping alone, without touching a file. Some codes keep their value, such as 2 to 6,
// 50 and 82, while others are translated: ERROR_DISK_FULL, which is 112, becomes 101, and sharing
// and lock violations both become 5.
TEST(WindowsErrorNumbers, EachCodeGivesItsRunTimeErrorNumber) {
  const struct {
    unsigned long code;
    FileOperation operation;
    int errorNumber;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, FileOperation::Open, 2},
      {ERROR_PATH_NOT_FOUND, FileOperation::Open, 3},
      {ERROR_TOO_MANY_OPEN_FILES, FileOperation::Open, 4},
      {ERROR_ACCESS_DENIED, FileOperation::Open, 5},
      {ERROR_SHARING_VIOLATION, FileOperation::Open, 5},
      {ERROR_LOCK_VIOLATION, FileOperation::Read, 5},
      {ERROR_DISK_FULL, FileOperation::Write, 101},
      {ERROR_HANDLE_DISK_FULL, FileOperation::Write, 101},
      {ERROR_WRITE_PROTECT, FileOperation::Write, 150},
      {ERROR_NOT_READY, FileOperation::Open, 152},
      {ERROR_CRC, FileOperation::Read, 154},
      {ERROR_GEN_FAILURE, FileOperation::Write, 162},
      {ERROR_INVALID_HANDLE, FileOperation::Close, 6},
      {ERROR_UNABLE_TO_REMOVE_REPLACED, FileOperation::Rename, 5},
      {ERROR_NOT_SUPPORTED, FileOperation::Write, 50},
      {ERROR_CANNOT_MAKE, FileOperation::Open, 82},
      {1450, FileOperation::Write, 162},  // no system resources: no number of its own
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorNumberForWindowsError(c.code, c.operation), c.errorNumber) << c.code;
}

// The system's wording depends on its language, so only the shape of the sentence is checked: the
// given beginning, some words, one period and no line break. System messages usually end with a
// period and a line break of their own, which must not show up here.
TEST(WindowsErrorNumbers, TheSentenceEndsWithTheSystemsWordsAndOnePeriod) {
  StopControl stop(nullptr);
  std::unique_ptr<FileCalls> calls = MakeSystemFileCalls(stop);
  IoResult r = SystemFailure(*calls, ERROR_FILE_NOT_FOUND, FileOperation::Open, place::LoadOpen,
                             "could not open X");
  // At least one character must stand between the colon and the period. This is an ASSERT because
  // the checks below look at the last two characters.
  ASSERT_GT(r.Detail.size(), std::string("could not open X: .").size());
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the sentence.
  EXPECT_EQ(r.Detail.rfind("could not open X: ", 0), 0u) << r.Detail;
  EXPECT_EQ(r.Detail.back(), '.');
  EXPECT_NE(r.Detail[r.Detail.size() - 2], '.');
  EXPECT_EQ(r.Detail.find('\n'), std::string::npos);
  EXPECT_EQ(r.Detail.find('\r'), std::string::npos);
}

}  // namespace

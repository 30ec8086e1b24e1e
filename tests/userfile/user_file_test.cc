// Load and write-back of QUIZMAR.USR on real files in a temporary folder.
#include "userfile/user_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "support/child_process.h"
#include "support/faulty_file_calls.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "userfile/error_numbers.h"
#include "userfile/user_table.h"

namespace fs = std::filesystem;

namespace {

// Full-length texts, so that the bytes written back are all significant.
std::vector<TestRecord> Players(int count) {
  // NumberedPlayers gives player n a name of the form "PLAYER n" and a TimesPlayed of n, which
  // lets the tests below tell records apart by either one.
  return NumberedPlayers(count, PlayerTexts::Full);
}

// Tests in this class share one table and one UserFile that keeps no backup. The usual course is
// to put bytes under UserFileName, Load, change marks in the table, Write, and compare the bytes
// on disk. A test that expects a refusal calls LoadUserFile or WriteUserTable itself, because the
// helpers assert success.
class UserFileTest : public ::testing::Test {
 protected:
  // Set before any load, so that a write-back that succeeds has a flag to clear and one that fails
  // can be seen to leave it set; some tests check that without setting it themselves.
  void SetUp() override { table.Modified = true; }
  // A fatal assertion ends only this helper, not the test that called it: after a failed load the
  // test body runs on with whatever the table holds.
  void Load() {
    LoadResult r = LoadUserFile(userFile, table);
    ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.ErrorNumber << " " << r.Failure.Detail;
  }
  // CompareFirst refuses with ChangedOnDisk when the file is no longer as the load found it, which
  // fails the assertion here. A test that means to write over such a change has to pass
  // OverwriteAnyway.
  void Write(WriteBackMode mode = WriteBackMode::CompareFirst) {
    WriteBackResult r = WriteUserTable(userFile, table, mode);
    ASSERT_EQ(r.Outcome, WriteBackOutcome::Written)
        << r.Failure.ErrorNumber << " " << r.Failure.Detail;
  }
  // Declared first, so it is constructed before the members that work on files in it and destroyed
  // after them.
  TempFolder folder;
  RescueFolder rescue;  // where a failed write-back's copy goes when not beside the file
  // QUIZMAR.USR in the test's folder, no backup, never stopped; its waits
  // take no time.
  UserFile userFile{UserFileName, false, nullptr, InstantPauseFileCalls()};
  UserTable table;
};

// The division rounds down and the rest is ignored: 45 * 7 + 44 is 359 bytes, one short of eight
// records, and must count as 7.
TEST_F(UserFileTest, RecordCountIsTheSizeDividedBy45) {
  const struct {
    size_t bytes;
    int records;
  } cases[] = {{45, 1}, {90, 2}, {100, 2}, {45 * 7 + 44, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Eight players are 360 bytes, more than the longest case, so the resize only ever cuts and
    // each whole record left is a real one.
    auto bytes = FileBytes(Players(8));
    bytes.resize(c.bytes);
    WriteBytes(UserFileName, bytes);
    Load();
    EXPECT_EQ(table.RecordCount, c.records);
    // Looks at the last whole record, the one nearest the cut. The name is compared over nine
    // characters: for 7 that is "PLAYER 7" and one space, so a longer number that starts with 7
    // would not pass.
    EXPECT_EQ(table[c.records].Name.View().substr(0, 9),
              "PLAYER " + std::to_string(c.records) + (c.records < 10 ? " " : ""));
  }
}

// The hidden files a killed write-back leaves are removed by the next
// opener that may write, however many names the folder holds before them;
// a reader removes nothing, and a name that only looks like one stays.
TEST_F(UserFileTest, AnOpenerThatMayWriteRemovesLeftHiddenFilesAmongManyNames) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  // Both kinds a write-back can leave: the new file and the backup, each with six characters after
  // the dash.
  const std::vector<std::string> left = {".QUIZMAR.USR.new-a1B2c3", ".QUIZMAR.USR.bak-Zz09xy"};
  // Each name misses the pattern in one way: eight characters after the dash instead of six, a
  // "tmp" in place of "new" or "bak", no leading dot, and another file's name in front.
  const std::vector<std::string> kept = {".QUIZMAR.USR.new-toolong1", ".QUIZMAR.USR.tmp-a1B2c3",
                                         "QUIZMAR.USR.new-a1B2c3", ".OTHER.USR.new-a1B2c3"};
  std::vector<std::string> names;
  // Put in the folder along with the names that matter, so the sweep has to go through a long
  // listing and cannot stop after a first batch of entries.
  for (int i = 0; i < 400; ++i)
    names.push_back("a-file-the-game-keeps-beside-its-users-number-" + std::to_string(i));
  names.insert(names.end(), left.begin(), left.end());
  names.insert(names.end(), kept.begin(), kept.end());
  for (const std::string& name : names) WriteBytes(name, {1, 2, 3});

  // The reader goes first, while the leftovers are still there; after the Load below there would
  // be nothing left to show that a reader spares them.
  ASSERT_EQ(LoadUserFile(userFile, table, LoadAccess::ReadOnly).Outcome, LoadOutcome::Loaded);
  for (const std::string& name : left) EXPECT_TRUE(fs::exists(name)) << name;
  Load();
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  // Counts the whole folder to catch a removal that the name checks do not cover: 400 + 2 + 4
  // names, less the 2 removed, plus QUIZMAR.USR itself, make 405.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(names.size() - left.size() + 1));
}

// A write-back under way holds the file from its first check to its rename,
// and closes its new file before the rename: a hidden file beside a file
// that another program holds is that write-back's own, and stays.
TEST_F(UserFileTest, AHiddenFileBesideAFileThatAWriteBackHoldsIsLeft) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  const std::string fresh = ".QUIZMAR.USR.new-a1B2c3";
  WriteBytes(fresh, {1, 2, 3});
  // flock locks belong to the open file description, not to the process. The lock taken through
  // this separate open therefore stands in the way of the load's own open, just as another
  // program's would.
  int holder = open(UserFileName, O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // The load itself must succeed while the file is held; the held lock only keeps it from clearing
  // the hidden file away.
  Load();
  EXPECT_TRUE(fs::exists(fresh));
  // The lock goes with the last descriptor of its open file description, so this close is the
  // release. The next Load finds the file free and takes the hidden file for a leftover.
  close(holder);
  Load();
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(UserFileTest, LoadClearsDeletedMarksAndKeepsFileOrder) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  // Marked before the load, as if left over from earlier use of the same table. Slot 2 must come
  // back unmarked although the file says nothing of marks.
  table[2].Deleted = 1;
  Load();
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(table[slot].Deleted, 0);
    // Player n has played n times, so this proves the order of the records without comparing
    // names.
    EXPECT_EQ(table[slot].TimesPlayed, slot);
  }
}

TEST_F(UserFileTest, WriteBackLeavesOutMarkedRecordsAndKeepsTheTable) {
  auto players = Players(10);
  WriteBytes(UserFileName, FileBytes(players));
  Load();
  table[3].Deleted = 1;
  table.Modified = true;
  Write();

  // Slots count from 1 and the vector from 0, so slot 3 is index 2.
  players.erase(players.begin() + 2);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(players));
  // Marked records are left out of the file but not out of the table: the file now holds 9
  // records, the table still 10 with the mark in place. That is what makes the unmarking below
  // possible.
  EXPECT_EQ(table.RecordCount, 10);
  EXPECT_EQ(table[3].Deleted, 1);
  EXPECT_EQ(table[3].TimesPlayed, 3);
  EXPECT_FALSE(table.Modified);

  // Writing again gives the same file; unmarking puts the record back in place.
  Write();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(players));
  table[3].Deleted = 0;
  Write();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(10)));
}

TEST_F(UserFileTest, TrailingBytesAreDroppedByAWriteBack) {
  auto bytes = FileBytes(Players(2));
  // Five bytes after 90 make 95: two records and a rest too short for a third.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  WriteBytes(UserFileName, bytes);
  Load();
  Write();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(2)));
}

TEST_F(UserFileTest, CellsBehindAShortTextKeepThatRecordsOwnBytes) {
  // Record 1 has short texts over '.' cells; record 2 fills every cell with
  // 'Z'. Nothing of record 2 may reach record 1, in either order of writing.
  TestRecord shortOne{.name = "AL",
                      .timesPlayed = 1,
                      .highScore = 2,
                      .nextQuestion = 3,
                      .date = "1/1",
                      .cumulative = 4,
                      .filler = '.'};
  TestRecord full{std::string(25, 'Z'), 5, 6, 7, "ZZZZZZZZ", 8};
  // The short record stands between two full ones, so cells carried over from the record before it
  // or the one after it would show up as 'Z' where '.' belongs.
  WriteBytes(UserFileName, FileBytes({full, shortOne, full}));
  Load();
  Write();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes({full, shortOne, full}));
  // Without the first record the short one moves to the front of the file, where the old file had
  // 'Z' in every text cell. Its unused cells must still come from its own bytes.
  table[1].Deleted = 1;
  Write();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes({shortOne, full}));
}

TEST_F(UserFileTest, OverlongNameLengthIsWrittenBackAs25) {
  // The length byte claims 200 characters in a field that has room for 25. The load has to cap it,
  // or reading the name would run on into the fields behind it.
  WriteBytes(UserFileName, FileBytes({{.name = std::string(25, 'N'), .nameLength = 200}}));
  Load();
  EXPECT_EQ(table[1].Name.Length(), 25);
  Write();
  // Byte 0 of a record is the name's length byte, so the capped value reaches the file and not
  // just the table.
  EXPECT_EQ(ReadBytes(UserFileName)[0], 25);
}

TEST_F(UserFileTest, EveryRecordMarkedLeavesAnEmptyFileThatNextLoadRefuses) {
  WriteBytes(UserFileName, FileBytes(Players(2)));
  Load();
  table[1].Deleted = table[2].Deleted = 1;
  Write();
  EXPECT_EQ(fs::file_size(UserFileName), 0u);
  // Zero bytes hold no whole record, which the load reports as a short read. An empty file is thus
  // a valid result of a write-back but not a valid start for a load.
  EXPECT_EQ(LoadUserFile(userFile, table).Failure.ErrorNumber, error_number::ShortRead);
}

// Reports and tests name the places of the checks: they never change.
TEST_F(UserFileTest, LoadFailuresGiveTheirErrorNumbersAndFixedPlaces) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int errorNumber;
    uint16_t offset;  // of segment 0001, the load's
    const char* detailPart;
  };
  // The offset tells which check refused. What goes wrong with opening the name (missing, a
  // folder, a fifo) is 0x0010, too many records is 0x0028, and no whole record is 0x0040. Two
  // cases can share an error number and still be told apart by the detail text.
  const Case cases[] = {
      {"missing file", [] {}, error_number::FileNotFound, 0x0010,
       "was not found in the current folder"},
      {"a folder by that name", [] { fs::create_directory(UserFileName); },
       error_number::AccessDenied, 0x0010, "Is a directory"},
      {"empty file", [] { WriteBytes(UserFileName, {}); }, error_number::ShortRead, 0x0040,
       "holds no whole record"},
      {"44 bytes", [] { WriteBytes(UserFileName, std::vector<unsigned char>(44, 1)); },
       error_number::ShortRead, 0x0040, "holds no whole record"},
      {"a fifo by that name", [] { mkfifo(UserFileName, 0600); }, error_number::AccessDenied,
       0x0010, "not a regular file"},
      {"501 records", [] { WriteBytes(UserFileName, FileBytes(Players(501))); },
       error_number::TooManyRecords, 0x0028, "holds 501 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all and not remove, since the case before may have left a folder or a fifo under the
    // name; nothing there at all is no error either.
    fs::remove_all(UserFileName);
    c.prepare();
    IoResult r = LoadUserFile(userFile, table).Failure;
    EXPECT_EQ(r.ErrorNumber, c.errorNumber);
    EXPECT_EQ(r.Place.Segment, 0x0001);
    EXPECT_EQ(r.Place.Offset, c.offset);
    EXPECT_NE(r.Detail.find(c.detailPart), std::string::npos) << r.Detail;
  }
}

// Also a file longer than the load's room, which is read only in part: it
// is too long, not a file that keeps changing.
TEST_F(UserFileTest, MoreThan500RecordsAreRefusedAndTheFileIsUntouched) {
  // The count in the sentence must be the file's true one, also far beyond the limit: 2000 records
  // and 7 bytes are 90007 bytes, and the message still says 2000.
  const struct {
    int records;
    size_t extraBytes;
    const char* detail;
  } cases[] = {
      {501, 0, "holds 501 records; this editor takes at most 500"},
      {501, 1, "holds 501 records; this editor takes at most 500"},
      {502, 0, "holds 502 records; this editor takes at most 500"},
      {2000, 7, "holds 2000 records; this editor takes at most 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records and " + std::to_string(c.extraBytes));
    auto bytes = FileBytes(Players(c.records));
    // Appends the extra bytes with the value 1; they are too few for another record, so the count
    // stays c.records.
    bytes.resize(bytes.size() + c.extraBytes, 1);
    WriteBytes(UserFileName, bytes);
    IoResult r = LoadUserFile(userFile, table).Failure;
    EXPECT_EQ(r.ErrorNumber, error_number::TooManyRecords) << r.Detail;
    EXPECT_NE(r.Detail.find(c.detail), std::string::npos) << r.Detail;
    EXPECT_EQ(ReadBytes(UserFileName), bytes);
  }

  auto bytes = FileBytes(Players(501));
  // The longest file that is still accepted: 500 * 45 + 44 is 22544 bytes, one byte short of a
  // 501st record. The limit is on whole records, not on bytes.
  bytes.resize(500 * 45 + 44);
  WriteBytes(UserFileName, bytes);
  Load();
  EXPECT_EQ(table.RecordCount, 500);
}

TEST_F(UserFileTest, ARemovedCurrentFolderIsAMissingPath) {
  fs::create_directory("gone");
  fs::current_path("gone");
  // Named by its full path, because from inside the folder a plain "gone" would be looked up
  // within it. The process keeps the removed folder as its current one, but no name can be found
  // there any more.
  fs::remove(folder.Path() / "gone");
  EXPECT_EQ(LoadUserFile(userFile, table).Failure.ErrorNumber, error_number::PathNotFound);
  // Back to a folder that exists before the fixture is taken down, so that relative names work
  // again.
  fs::current_path(folder.Path());
}

TEST_F(UserFileTest, AFolderRemovedBeforeTheWriteBackIsAMissingPath) {
  fs::create_directory("gone");
  fs::current_path("gone");
  WriteBytes(UserFileName, FileBytes(Players(2)));
  Load();
  // Takes the file and its folder away between load and write-back. The error must be that of a
  // missing path, not of a missing file, since there is no place left in which to make a new one.
  fs::remove_all(folder.Path() / "gone");
  IoResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Failure;
  EXPECT_EQ(r.ErrorNumber, error_number::PathNotFound);
  EXPECT_NE(r.Detail.find("no longer exists"), std::string::npos) << r.Detail;
  fs::current_path(folder.Path());
}

TEST_F(UserFileTest, NoFreeFileHandleIsError4) {
  WriteBytes(UserFileName, FileBytes(Players(1)));
  // Run in a child because the limit and the used-up descriptors stay with the process that has
  // them; the tests that follow need theirs. The lambda's result comes back as the status, so an
  // error number and the odd codes 98 and 99 share one range.
  int status = RunInChild([this] {
    // Use up every descriptor the process may have.
    struct rlimit few = {64, 64};
    setrlimit(RLIMIT_NOFILE, &few);
    // Each dup takes the lowest free descriptor, so the loop ends when none is left below 64.
    while (dup(0) >= 0) {
    }
    // Any other reason for dup to fail means the setup did not work; 98 keeps that apart from the
    // error number the test expects.
    if (errno != EMFILE) return 98;
    return LoadUserFile(userFile, table).Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::TooManyOpenFiles);
}

TEST_F(UserFileTest, AFileThatMayNotBeWrittenIsRefusedAtLoad) {
  WriteBytes(UserFileName, FileBytes(Players(1)));
  chmod(UserFileName, 0444);
  int status = RunInChild([this] {
    // Root may write a file whatever its mode bits say, so as root the refusal would not happen.
    // The child gives up root first and returns 99 if it cannot.
    if (geteuid() == 0 && !DropToNobody()) return 99;
    return LoadUserFile(userFile, table).Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::AccessDenied);
}

TEST_F(UserFileTest, AFullDiskStopsTheWriteBackAndKeepsTheOldFile) {
  auto original = FileBytes(Players(20));
  WriteBytes(UserFileName, original);
  Load();
  table[1].Deleted = 1;
  int status = RunInChild([this] {
    // By default this signal ends a process that writes past its file-size limit. Ignored, it lets
    // the write fail with EFBIG instead, an error the code under test can handle in the same way
    // as a full disk.
    signal(SIGXFSZ, SIG_IGN);
    // 235 bytes, five records and 10 bytes more. The table without record 1 needs 19 * 45 = 855,
    // so the write stops in the middle of the sixth record.
    struct rlimit limit = {45 * 5 + 10, 45 * 5 + 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    return WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::ShortWrite);
  // The new bytes must not have touched the old file when the space ran out, and the half-written
  // one must be gone.
  EXPECT_EQ(ReadBytes(UserFileName), original);
  EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(UserFileTest, WriteBackKeepsPermissionBits) {
  WriteBytes(UserFileName, FileBytes(Players(2)));
  // 0640 is neither a usual default nor the mode of a private temporary file, so a replacement
  // that did not copy the bits would show.
  chmod(UserFileName, 0640);
  Load();
  Write();
  EXPECT_EQ(fs::status(UserFileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(UserFileTest, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays) {
  fs::create_directory("data");
  WriteBytes("data/real.usr", FileBytes(Players(3)));
  // A relative link target is looked up from the link's own folder, which here is the test's
  // folder.
  fs::create_symlink("data/real.usr", UserFileName);
  Load();
  table[2].Deleted = 1;
  Write();
  // A rename onto the link's name would have put a plain file in its place and left data/real.usr
  // with the old records.
  EXPECT_TRUE(fs::is_symlink(UserFileName));
  auto expected = Players(3);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(ReadBytes("data/real.usr"), FileBytes(expected));
  EXPECT_EQ(fs::directory_iterator("data")->path().filename(), "real.usr");
}

TEST_F(UserFileTest, AHardLinkedFileIsRewrittenInPlace) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  // A second name for the same file. Replacing the file by rename would leave this name on the old
  // contents, so the write-back has to write into the file that both names share.
  fs::create_hard_link(UserFileName, "other-name");
  Load();
  table[1].Deleted = 1;
  Write();
  auto expected = Players(3);
  expected.erase(expected.begin());
  EXPECT_EQ(ReadBytes("other-name"), FileBytes(expected));
  // Equal bytes could also come from two separate files; this checks that both names still lead to
  // one.
  EXPECT_TRUE(fs::equivalent("other-name", UserFileName));
}

TEST_F(UserFileTest, AFolderThatRefusesNewFilesGetsAnInPlaceRewrite) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  Load();
  table[3].Deleted = 1;
  int status = RunInChild([this] {
    // Has to come before the privileges are dropped, because only root may give the file away. As
    // its owner nobody can write the file, so the folder is the one thing that refuses.
    if (geteuid() == 0 && chown(UserFileName, NobodyUid, NobodyGid) != 0) return 98;
    // Without write permission on the folder no file can be created in it or renamed within it,
    // while a file already there can still be opened for writing.
    chmod(folder.Path().c_str(), 0555);
    if (geteuid() == 0 && !DropToNobody()) return 99;
    return WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Failure.ErrorNumber;
  });
  // The mode was set on the real folder and outlives the child; it is undone here so that the
  // folder's contents can be removed again.
  chmod(folder.Path().c_str(), 0700);
  EXPECT_EQ(status, 0);
  auto expected = Players(3);
  expected.pop_back();
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(expected));
  EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(UserFileTest, AReadOnlyFileIsRefusedAtWriteBack) {
  WriteBytes(UserFileName, FileBytes(Players(2)));
  Load();
  auto before = ReadBytes(UserFileName);
  // Only after the load, which would itself refuse a file that may not be written.
  chmod(UserFileName, 0444);
  int status = RunInChild([this] {
    if (geteuid() == 0 && !DropToNobody()) return 99;
    return WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::AccessDenied);
  EXPECT_EQ(ReadBytes(UserFileName), before);
}

TEST_F(UserFileTest, AMissingFileIsCreatedByTheWriteBack) {
  WriteBytes(UserFileName, FileBytes(Players(2)));
  Load();
  fs::remove(UserFileName);
  // A file that vanished is a change on disk: only asked again, it is made.
  EXPECT_EQ(WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::ChangedOnDisk);
  EXPECT_FALSE(fs::exists(UserFileName));
  // The operator's second answer: with OverwriteAnyway the missing file is no obstacle and is made
  // anew from the table.
  Write(WriteBackMode::OverwriteAnyway);
  EXPECT_EQ(ReadBytes(UserFileName), FileBytes(Players(2)));
}

TEST_F(UserFileTest, NamesForSentencesComeFromThePathAsGiven) {
  // The backup's name swaps the extension for .BAK. A leading dot does not start an extension, so
  // ".hidden" becomes ".hidden.BAK", and a name without one has .BAK added. None of these files
  // exists, so the names come from the path alone.
  const struct {
    const char* path;
    const char* baseName;
    const char* backupPath;
  } cases[] = {
      {"QUIZMAR.USR", "QUIZMAR.USR", "QUIZMAR.BAK"},
      {"games/players.usr", "players.usr", "games/players.BAK"},
      {"games/.hidden", ".hidden", "games/.hidden.BAK"},
      {"/srv/quiz/QUIZMAR", "QUIZMAR", "/srv/quiz/QUIZMAR.BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    UserFile named(c.path, true, nullptr, InstantPauseFileCalls());
    EXPECT_EQ(named.Path(), c.path);
    EXPECT_TRUE(named.KeepsBackup());
    EXPECT_STREQ(named.BaseName(), c.baseName);
    EXPECT_EQ(named.BackupPath(), c.backupPath);
  }
  EXPECT_FALSE(userFile.KeepsBackup());
}

TEST_F(UserFileTest, TheBackupKeepsTheFileAsTheSessionFoundIt) {
  auto old = FileBytes(Players(3));
  // Three bytes behind the last record. The write-back drops them from the file, so afterwards the
  // backup is the one place that still has them.
  old.insert(old.end(), {7, 8, 9});
  WriteBytes(UserFileName, old);
  UserFile keeping(UserFileName, true, nullptr, InstantPauseFileCalls());
  ASSERT_EQ(LoadUserFile(keeping, table).Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(keeping.TrailingBytes(), 3);
  table[1].Deleted = 1;
  ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), old);
  // The count follows the file as it now is, no longer as it was loaded.
  EXPECT_EQ(keeping.TrailingBytes(), 0);

  // Later write-backs of the session leave it, so that it still holds
  // everything the session changed.
  table[2].Deleted = 1;
  ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), old);
  // Players 1 and 2 are both marked by now, so player 3 is alone in the file, while the backup
  // still has all three and the trailing bytes.
  EXPECT_EQ(DescribeRecords(ReadBytes(UserFileName)), DescribeRecords({Players(3)[2]}));
  EXPECT_TRUE(StrayFiles(".", {UserFileName, "QUIZMAR.BAK"}).empty());
}

TEST_F(UserFileTest, AfterOverwritingAnywayTheBackupHoldsTheOtherProgramsFile) {
  WriteBytes(UserFileName, FileBytes(Players(3)));
  UserFile keeping(UserFileName, true, nullptr, InstantPauseFileCalls());
  ASSERT_EQ(LoadUserFile(keeping, table).Outcome, LoadOutcome::Loaded);
  const auto theirs = FileBytes(Players(4));
  // Stands for another program's write between load and write-back: four records where the load
  // saw three.
  WriteBytes(UserFileName, theirs);
  table[1].Deleted = 1;
  ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::ChangedOnDisk);
  // The backup is part of the commit, not of the check: a write-back that is refused must not
  // leave one.
  EXPECT_FALSE(fs::exists("QUIZMAR.BAK"));
  ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::OverwriteAnyway).Outcome,
            WriteBackOutcome::Written);
  // The backup is taken from what is on disk at the moment of overwriting, not from what was
  // loaded, since the other program's records are the ones about to be lost.
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), theirs);
  table[1].Deleted = 0;
  ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::Written);
  // The first backup of the session stays here too. A second one would hold this session's own
  // output and lose the other program's file.
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), theirs);
}

TEST_F(UserFileTest, TheBackupTakesTheFilesAccessAsItIsAtTheWriteBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const struct {
    const char* what;
    mode_t atLoad, atWriteBack;
    bool toNobody;  // the file is given to nobody during the session
    mode_t backup;
  } cases[] = {
      {"tightened", 0644, 0600, false, 0600},
      {"opened up", 0600, 0664, false, 0664},
      {"given away", 0640, 0640, true, 0640},
      {"set-user-ID bits are never copied", 0644, 04755, false, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own first backup; one left from the case before would be checked in its
    // place.
    fs::remove("QUIZMAR.BAK");
    WriteBytes(UserFileName, FileBytes(Players(3)));
    // The case before may have given the file to nobody. The owner is reset before the mode,
    // because a change of owner can clear set-ID bits.
    chown(UserFileName, 0, 0);
    chmod(UserFileName, c.atLoad);
    UserFile keeping(UserFileName, true, nullptr, InstantPauseFileCalls());
    ASSERT_EQ(LoadUserFile(keeping, table).Outcome, LoadOutcome::Loaded);
    if (c.toNobody) {
      ASSERT_EQ(chown(UserFileName, NobodyUid, NobodyGid), 0);
    }
    chmod(UserFileName, c.atWriteBack);
    table[1].Deleted = 1;
    ASSERT_EQ(WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Outcome,
              WriteBackOutcome::Written);
    struct stat backup {};
    ASSERT_EQ(stat("QUIZMAR.BAK", &backup), 0);
    // The mask takes in the set-ID and sticky bits, so a backup of the 04755 file that kept the
    // set-user-ID bit would fail against 0755.
    EXPECT_EQ(backup.st_mode & 07777, c.backup);
    EXPECT_EQ(backup.st_uid, c.toNobody ? static_cast<uid_t>(NobodyUid) : 0u);
    EXPECT_EQ(backup.st_gid, c.toNobody ? static_cast<gid_t>(NobodyGid) : 0u);
    table[1].Deleted = 0;
  }
}

TEST_F(UserFileTest, WithoutTheFilesGroupTheBackupGivesItsGroupNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up owners and drop privileges";
  // The folder and the file belong to nobody, in a group nobody is not in.
  chown(folder.Path().c_str(), NobodyUid, NobodyGid);
  WriteBytes(UserFileName, FileBytes(Players(3)));
  // Group 0 is one the child will not belong to, so it cannot hand a file of its own to that
  // group.
  chown(UserFileName, NobodyUid, 0);
  chmod(UserFileName, 0660);
  int status = RunInChild([this] {
    if (!DropToNobody()) return 99;
    UserFile keeping(UserFileName, true, nullptr, InstantPauseFileCalls());
    if (LoadUserFile(keeping, table).Outcome != LoadOutcome::Loaded) return 98;
    table[1].Deleted = 1;
    return WriteUserTable(keeping, table, WriteBackMode::CompareFirst).Failure.ErrorNumber;
  });
  ASSERT_EQ(status, 0);
  struct stat backup {};
  ASSERT_EQ(stat("QUIZMAR.BAK", &backup), 0);
  // The backup ends up in some other group, whose members had no claim on the file. The group bits
  // of 0660 are therefore dropped, leaving 0600, rather than passed on to them.
  EXPECT_NE(backup.st_gid, 0u);
  EXPECT_EQ(backup.st_mode & 0777, 0600u);
}

TEST_F(UserFileTest, ThroughALinkTheBackupGoesBesideTheTarget) {
  fs::create_directory("data");
  WriteBytes("data/real.usr", FileBytes(Players(2)));
  fs::create_symlink("data/real.usr", UserFileName);
  UserFile linked(UserFileName, true, nullptr, InstantPauseFileCalls());
  // Until the load has followed the link, the backup's name comes from the path as given;
  // afterwards it is made from the target's full path.
  EXPECT_EQ(linked.BackupPath(), "QUIZMAR.BAK");
  ASSERT_EQ(LoadUserFile(linked, table).Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(linked.BackupPath(), (fs::canonical("data") / "real.BAK").string());
  table[1].Deleted = 1;
  ASSERT_EQ(WriteUserTable(linked, table, WriteBackMode::CompareFirst).Outcome,
            WriteBackOutcome::Written);
  EXPECT_EQ(ReadBytes("data/real.BAK"), FileBytes(Players(2)));
  EXPECT_FALSE(fs::exists("QUIZMAR.BAK"));
}

TEST_F(UserFileTest, ABackupThatWouldReplaceTheFileItselfWritesNothing) {
  WriteBytes("OLD.BAK", FileBytes(Players(2)));
  // The name already ends in .BAK, so swapping the extension gives the same name back. Writing the
  // backup first would then destroy the original it is meant to keep.
  UserFile selfBackup("OLD.BAK", true, nullptr, InstantPauseFileCalls());
  ASSERT_EQ(LoadUserFile(selfBackup, table).Outcome, LoadOutcome::Loaded);
  table[1].Deleted = 1;
  WriteBackResult r = WriteUserTable(selfBackup, table, WriteBackMode::CompareFirst);
  EXPECT_EQ(r.Outcome, WriteBackOutcome::Failed);
  EXPECT_EQ(r.Failure.ErrorNumber, error_number::AccessDenied);
  EXPECT_EQ(r.Failure.Place.Segment, 0x0002);
  EXPECT_EQ(r.Failure.Place.Offset, 0x0068);
  EXPECT_EQ(r.Failure.Detail, "the backup of OLD.BAK would replace the file itself.");
  EXPECT_EQ(ReadBytes("OLD.BAK"), FileBytes(Players(2)));
  // Nothing was saved, so the table must still count as changed.
  EXPECT_TRUE(table.Modified);
}

TEST(ErrorNumbers, HostErrorsMapOntoTheFixedNumbers) {
  // The operation matters as well as the errno: EIO gives 154 for a read but 162 for a write.
  // Several errnos can also share a number, as ENOSPC, EFBIG and EDQUOT do with 101.
  const struct {
    int err;
    FileOperation op;
    int number;
  } cases[] = {
      {ENOENT, FileOperation::Open, 2},   {ENOTDIR, FileOperation::Open, 3},
      {EMFILE, FileOperation::Open, 4},   {ENFILE, FileOperation::Open, 4},
      {EACCES, FileOperation::Open, 5},   {EISDIR, FileOperation::Open, 5},
      {EPERM, FileOperation::Open, 5},    {ENOSPC, FileOperation::Write, 101},
      {EFBIG, FileOperation::Write, 101}, {EDQUOT, FileOperation::Sync, 101},
      {EROFS, FileOperation::Open, 150},  {ENOMEDIUM, FileOperation::Open, 152},
      {EIO, FileOperation::Read, 154},    {EIO, FileOperation::Write, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorNumberForErrno(c.err, c.op), c.number) << c.err;
}

// A write-back that fails leaves the table, as it would have been written,
// in a flushed user file of its own: beside the file where that works, in
// the rescue folder (TMPDIR) otherwise; the sentence names it.
class RescueCopyTest : public UserFileTest {
 protected:
  // What a rescue copy must hold: the table as the write-back would have written it, so player 2,
  // at index 1, is missing.
  std::vector<unsigned char> Expected() const {
    auto players = Players(20);
    players.erase(players.begin() + 1);
    return FileBytes(players);
  }
  // The rescue copies beside the file and in the rescue folder.
  std::vector<fs::path> Copies(const fs::path& beside) const {
    // Looks in both places at once, so a copy that turned up in the wrong one, or in both, is
    // found as well.
    std::vector<fs::path> out = rescue.Copies();
    for (const auto& e : fs::directory_iterator(beside))
      if (e.path().filename().string().starts_with("QUIZMAR.USR.rescue-")) out.push_back(e.path());
    return out;
  }
  // Twenty players in the folder "data", made current, loaded, the second
  // marked deleted: a change to lose. Returns the file's bytes.
  std::vector<unsigned char> LoadTwentyInData() {
    // Call it once, from the test's folder, since "data" is made relative to the current one. The
    // current folder stays changed for the rest of the test.
    fs::create_directory("data");
    fs::current_path("data");
    auto original = FileBytes(Players(20));
    WriteBytes(UserFileName, original);
    Load();
    table[2].Deleted = 1;
    return original;
  }

  // Pass an empty aftermath when the write-back ran in a child: its sentence is lost with the
  // child, and only the copy's place and bytes can be checked here.
  void ExpectOneCopy(const fs::path& where, const std::string& aftermath) {
    auto copies = Copies(folder.Path() / "data");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].parent_path(), where);
    EXPECT_EQ(ReadBytes(copies[0]), Expected());
    if (!aftermath.empty()) {
      EXPECT_EQ(aftermath, "your changes are in " + copies[0].string() + ".");
    }
  }
};

TEST_F(RescueCopyTest, AFailedWriteBackKeepsTheTableInACopyAndNamesIt) {
  const auto original = LoadTwentyInData();
  // Moved aside rather than overwritten, so that the end of the test can show the old records were
  // not touched through their new name.
  fs::rename(UserFileName, "kept");
  fs::create_directory(UserFileName);
  // A folder put under the name, and the operator said to write anyway.
  WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::OverwriteAnyway);
  EXPECT_EQ(r.Failure.ErrorNumber, error_number::AccessDenied) << r.Failure.Detail;
  ExpectOneCopy(folder.Path() / "data", r.Failure.Aftermath);
  EXPECT_TRUE(table.Modified);
  EXPECT_EQ(ReadBytes("kept"), original);
}

TEST_F(RescueCopyTest, AFileMadeReadOnlyForTheOperatorGoesToTheRescueFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  const auto original = LoadTwentyInData();
  chmod(UserFileName, 0444);
  int status = RunInChild([this] {
    if (!DropToNobody()) return 99;
    WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
    // Checked inside the child, since only the error number gets back to the parent. Comparing
    // with 0 demands that the sentence starts with these words.
    if (r.Failure.Aftermath.find("your changes are in ") != 0) return 98;
    return r.Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::AccessDenied);
  ExpectOneCopy(rescue.Path(), "");
  EXPECT_EQ(ReadBytes(UserFileName), original);
}

TEST_F(RescueCopyTest, AFolderRemovedGoesToTheRescueFolder) {
  fs::create_directory("data");
  // Nested in "data", so that "data" is still there for ExpectOneCopy to search once "gone" is
  // removed.
  fs::create_directory("data/gone");
  fs::current_path("data/gone");
  WriteBytes(UserFileName, FileBytes(Players(20)));
  Load();
  table[2].Deleted = 1;
  // The process now stands in a folder that exists, yet the write-back must still report a missing
  // path. It may not look the bare name up here and make a new file in the wrong folder.
  fs::current_path(folder.Path());
  fs::remove_all("data/gone");
  WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
  EXPECT_EQ(r.Failure.ErrorNumber, error_number::PathNotFound);
  ExpectOneCopy(rescue.Path(), r.Failure.Aftermath);
}

TEST_F(RescueCopyTest, WithNowhereToWriteTheSentenceSaysSo) {
  const auto original = LoadTwentyInData();
  // A file-size limit below the table's size holds in every folder.
  int status = RunInChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    // 225 bytes against the 855 that 19 records take. The limit goes with the process and not with
    // a folder, so the rescue copy fails just as the write-back did.
    struct rlimit limit = {45 * 5, 45 * 5};
    setrlimit(RLIMIT_FSIZE, &limit);
    WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
    if (r.Failure.Aftermath.find("your changes could not be kept in a file of their own") != 0)
      return 98;
    return r.Failure.ErrorNumber;
  });
  EXPECT_EQ(status, error_number::ShortWrite);
  // An attempt at a copy that broke off must be cleared away too: a partial one could be taken for
  // the whole table.
  EXPECT_TRUE(Copies(folder.Path() / "data").empty());
  EXPECT_EQ(ReadBytes(UserFileName), original);
}

}  // namespace

namespace {

// A write-back in place killed once its journal is down: the journal is
// root's, 0600, and the file is then torn.
void LeaveRootsJournal(const std::vector<unsigned char>& old) {
  WriteBytes(UserFileName, old);
  // Anyone may write the user file itself, so when nobody is refused later on, the journal is the
  // reason.
  chmod(UserFileName, 0666);
  // The second name is what makes the write-back work in place and so keep a journal.
  fs::create_hard_link(UserFileName, "LINK.USR");
  // A clean run finds the call that writes the table over the file: the
  // second write, after the journal's.
  FaultPlan plan;
  int call = 0;
  // The first pass runs clean to learn the call's number, the second is killed at it. Both start
  // from the same bytes and make the same change, so the number still fits.
  for (Fault fault : {Fault::None, Fault::Killed}) {
    WriteBytes(UserFileName, old);
    UserFile writer(UserFileName, false, nullptr, FaultyFileCalls(plan));
    UserTable table;
    ASSERT_EQ(LoadUserFile(writer, table).Outcome, LoadOutcome::Loaded);
    table[1].Deleted = 1;
    plan.Arm(fault, call);
    WriteUserTable(writer, table, WriteBackMode::CompareFirst);
    int writes = 0;
    // The trace is a row of entries like "12:WriteAt" with spaces between. From the second match,
    // rfind steps back to the space before the entry, and stoi reads the 12 and stops at the
    // colon. The killed pass skips the loop and keeps the number found.
    for (size_t at = plan.Trace.find("WriteAt"); fault == Fault::None && at != std::string::npos;
         at = plan.Trace.find("WriteAt", at + 1))
      if (++writes == 2) call = std::stoi(plan.Trace.substr(plan.Trace.rfind(' ', at) + 1));
    ASSERT_GT(call, 0) << plan.Trace;
  }
  ASSERT_TRUE(fs::exists(".QUIZMAR.USR.journal"));
  // What a kill part-way through the overwrite leaves.
  auto torn = old;
  // Byte 0 is the length of the first name, so this changes its first letter. The size stays
  // right, and nothing but the journal shows that the file is damaged.
  torn[1] = 'T';
  WriteBytes(UserFileName, torn);
}

}  // namespace

// Another user's journal: its owner's next start puts the old records
// back; anyone else may not act on a file that may be torn. A reader that
// may read the journal reads the old records from it; one that may not,
// and every writer, stops with a sentence that names it, and nothing
// changes.
TEST_F(UserFileTest, AnotherUsersJournalIsNeverIgnored) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a journal another user cannot use";
  // Lets nobody create and remove files in the folder, so that a refusal cannot be put down to the
  // folder's permissions.
  chmod(".", 0777);
  const auto old = FileBytes(Players(3));
  LeaveRootsJournal(old);
  const auto torn = ReadBytes(UserFileName);
  // The mode decides what a reader can do: with 0600 it has to stop, with 0644 it can take the old
  // records from the journal. A writer is refused under both, as neither lets nobody write the
  // journal.
  for (mode_t journalMode : {0600, 0644}) {
    SCOPED_TRACE(journalMode == 0600 ? "one that nobody may not read"
                                     : "one that nobody may only read");
    chmod(".QUIZMAR.USR.journal", journalMode);
    // Assertions that fail in a child process are not counted in the parent, so each broken
    // expectation returns a number of its own: 1 or 2 for the reader, 3 for the writer.
    int status = RunInChild([&] {
      if (!DropToNobody()) return 99;
      UserTable seen;
      UserFile reader(UserFileName, false, nullptr, InstantPauseFileCalls());
      LoadResult read = LoadUserFile(reader, seen, LoadAccess::ReadOnly);
      if (journalMode == 0600) {
        if (read.Outcome != LoadOutcome::Failed ||
            read.Failure.ErrorNumber != error_number::AccessDenied ||
            read.Failure.Detail.find("may not read") == std::string::npos)
          return 1;
      } else if (read.Outcome != LoadOutcome::Loaded || seen.RecordCount != 3 ||
                 read.Notice.find("read from") == std::string::npos) {
        return 2;
      }
      UserFile writer(UserFileName, false, nullptr, InstantPauseFileCalls());
      LoadResult opened = LoadUserFile(writer, seen);
      if (opened.Outcome != LoadOutcome::Failed ||
          opened.Failure.ErrorNumber != error_number::AccessDenied)
        return 3;
      return 0;
    });
    if (status == 99) GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(status, 0);
    // Not even the reader that got the old records may repair the file. The journal has to stay as
    // well, both for the second pass and for its owner below.
    EXPECT_EQ(ReadBytes(UserFileName), torn);
    EXPECT_TRUE(fs::exists(".QUIZMAR.USR.journal"));
  }
  // Its owner's next start puts the old records back.
  UserTable table;
  // The parent process is still root, the journal's owner, so this load may play it back.
  UserFile owner(UserFileName, false, nullptr, InstantPauseFileCalls());
  LoadResult r = LoadUserFile(owner, table);
  ASSERT_EQ(r.Outcome, LoadOutcome::Loaded) << r.Failure.Detail;
  // The operator is told of the repair, in other words than the "read from" that a mere reader
  // gets.
  EXPECT_NE(r.Notice.find("put back"), std::string::npos) << r.Notice;
  EXPECT_EQ(ReadBytes(UserFileName), old);
  EXPECT_FALSE(fs::exists(".QUIZMAR.USR.journal"));
}

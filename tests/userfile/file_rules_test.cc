// The load, the write-back and the repair driven through a fault at every
// file call they make, on the real file system: whatever call fails, the
// file is the old one or the new one, nothing hidden is left behind, and a
// failed write-back names a rescue copy that holds the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/faulty_file_calls.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "userfile/repair_user_file.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

std::vector<TestRecord> Players(int count) {
  return NumberedPlayers(count, PlayerTexts::Full);
}

// The table as the write-back writes it when record 1 is marked deleted.
Bytes WithoutFirst(int count) {
  auto players = Players(count);
  players.erase(players.begin());
  return FileBytes(players);
}

// Hidden files (ours all start with a dot) left in the folder.
std::vector<std::string> HiddenLeftovers() {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string()[0] == '.')
      found.push_back(entry.path().filename().string());
  return found;
}

// The rescue copy a failed write-back named, read back; empty if none.
Bytes RescueCopy(const std::string& aftermath) {
  const std::string lead = "your changes are in ";
  if (aftermath.rfind(lead, 0) != 0) return {};
  std::string path = aftermath.substr(lead.size(), aftermath.size() - lead.size() - 1);
  Bytes bytes = ReadBytes(path);
  fs::remove(path);
  return bytes;
}

// Counts the calls one clean run of the path makes.
template <typename Run>
int CallsOf(Run run) {
  FaultPlan plan;
  run(plan, Fault::None, 0);
  return plan.CallsMade;
}

const Fault Faults[] = {Fault::NoSpace, Fault::HeldElsewhere};

const char* Named(Fault fault) {
  return fault == Fault::NoSpace ? "no space" : "held elsewhere";
}

// Runs the path once clean to count its calls (more than fewest), then
// once for each fault at each call.
template <typename Run>
void AtEveryCall(Run run, int fewest) {
  const int calls = CallsOf(run);
  ASSERT_GT(calls, fewest);
  for (Fault fault : Faults)
    for (int call = 1; call <= calls; ++call) {
      SCOPED_TRACE(std::string(Named(fault)) + " at call " + std::to_string(call));
      FaultPlan plan;
      run(plan, fault, call);
    }
}

TEST(FileRulesFaults, TheLoadEndsLoadedOrWithASentenceAndChangesNothing) {
  const Bytes file = FileBytes(Players(3));
  auto run = [&](FaultPlan& plan, Fault fault, int call) {
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", file);
    UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
    UserTable table;
    plan.Arm(fault, call);
    LoadResult r = LoadUserFile(userFile, table);
    if (fault == Fault::None) {
      EXPECT_EQ(r.Outcome, LoadOutcome::Loaded);
      return;
    }
    SCOPED_TRACE(plan.Trace);
    if (r.Outcome == LoadOutcome::Loaded) {
      EXPECT_EQ(table.RecordCount, 3);
    } else {
      EXPECT_EQ(r.Outcome, LoadOutcome::Failed);
      EXPECT_NE(r.Failure.ErrorNumber, 0);
      EXPECT_FALSE(r.Failure.Detail.empty());
    }
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), file);
    EXPECT_TRUE(StrayFiles().empty());
  };
  AtEveryCall(run, 5);
}

// One write-back of the table without record 1, its faults armed after the
// load. linked: the file has a second hard link, so it is rewritten in
// place; the link must see what the name sees.
void WriteBackThroughEveryFault(bool linked) {
  const int count = 4;
  const Bytes old = FileBytes(Players(count));
  const Bytes fresh = WithoutFirst(count);
  auto run = [&](FaultPlan& plan, Fault fault, int call) {
    TempFolder folder;
    RescueFolder rescues;
    WriteBytes("QUIZMAR.USR", old);
    std::error_code linkError;
    if (linked) fs::create_hard_link("QUIZMAR.USR", "LINK.USR", linkError);
    if (linkError) GTEST_SKIP() << "no hard links here: " << linkError.message();
    UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
    UserTable table;
    ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
    table[1].Deleted = 1;
    table.Modified = true;
    plan.Arm(fault, call);
    WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::WaitForLock);
    SCOPED_TRACE(plan.Trace);
    const Bytes now = ReadBytes("QUIZMAR.USR");
    switch (r.Outcome) {
      case WriteBackOutcome::Written:
        EXPECT_EQ(now, fresh);
        EXPECT_FALSE(table.Modified);
        break;
      case WriteBackOutcome::Locked:
        EXPECT_EQ(fault, Fault::HeldElsewhere);
        EXPECT_EQ(now, old);
        break;
      case WriteBackOutcome::ChangedOnDisk:
        // What the name holds could not be looked at: the operator is asked.
        EXPECT_EQ(now, old);
        break;
      case WriteBackOutcome::Failed:
        EXPECT_TRUE(now == old || now == fresh) << r.Failure.Detail;
        EXPECT_FALSE(r.Failure.Detail.empty());
        EXPECT_EQ(RescueCopy(r.Failure.Aftermath), fresh) << r.Failure.Aftermath;
        break;
      default:
        ADD_FAILURE() << "outcome " << static_cast<int>(r.Outcome) << ": " << r.Failure.Detail;
    }
    if (linked) {
      EXPECT_EQ(ReadBytes("LINK.USR"), now);
    }
    // A hidden file whose removal is what failed stays, of course.
    if (plan.HitCall != "Remove") {
      EXPECT_TRUE(HiddenLeftovers().empty()) << HiddenLeftovers()[0];
      EXPECT_TRUE(StrayFiles(".", {"QUIZMAR.USR", "LINK.USR"}).empty()) << StrayFiles()[0];
    }
    EXPECT_TRUE(rescues.Copies().empty());
  };
  AtEveryCall(run, 5);
}

TEST(FileRulesFaults, AWriteBackByRenameIsOldOrNewAtEveryCall) {
  WriteBackThroughEveryFault(false);
}

TEST(FileRulesFaults, AWriteBackInPlaceIsOldOrNewAtEveryCall) {
  WriteBackThroughEveryFault(true);
}

// The import's repair of a missing or a damaged file.
void RepairThroughEveryFault(FileDamage damage) {
  const Bytes damaged = {1, 2, 3};
  const Bytes fresh = FileBytes(Players(2));
  auto run = [&](FaultPlan& plan, Fault fault, int call) {
    TempFolder folder;
    if (damage != FileDamage::Missing) WriteBytes("QUIZMAR.USR", damaged);
    UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
    UserTable table;
    table.RecordCount = 2;
    auto players = Players(2);
    for (int slot = 1; slot <= 2; ++slot) {
      Bytes bytes = RecordBytes(players[slot - 1]);
      UserRecord record;
      std::copy(bytes.begin(), bytes.end(), record.Bytes.begin());
      static_cast<UserFields&>(table[slot]) = DecodeRecord(record);
    }
    plan.Arm(fault, call);
    RepairResult r = RepairUserFile(userFile, table, damage);
    SCOPED_TRACE(plan.Trace);
    const bool there = fs::exists("QUIZMAR.USR");
    switch (r.Outcome) {
      case RepairOutcome::Written:
        EXPECT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
        break;
      case RepairOutcome::Failed:
      case RepairOutcome::Locked:
      case RepairOutcome::ChangedOnDisk:
      case RepairOutcome::NotRepairable:
        if (damage == FileDamage::Missing)
          EXPECT_TRUE(!there || ReadBytes("QUIZMAR.USR") == fresh);
        else
          EXPECT_TRUE(ReadBytes("QUIZMAR.USR") == damaged || ReadBytes("QUIZMAR.USR") == fresh);
        break;
      case RepairOutcome::Interrupted:
        ADD_FAILURE() << "interrupted without a stop";
    }
    if (fault == Fault::None) {
      EXPECT_EQ(r.Outcome, RepairOutcome::Written);
    }
    if (plan.HitCall != "Remove") {
      EXPECT_TRUE(HiddenLeftovers().empty()) << HiddenLeftovers()[0];
    }
  };
  AtEveryCall(run, 3);
}

TEST(FileRulesFaults, TheRepairOfAMissingFileLeavesNoFileOrAWholeOne) {
  RepairThroughEveryFault(FileDamage::Missing);
}

TEST(FileRulesFaults, TheRepairOfADamagedFileLeavesItOrAWholeOne) {
  RepairThroughEveryFault(FileDamage::Short);
}

}  // namespace

namespace {

// The records a load that may write the file shows, as the file's bytes,
// and what it said; empty when it did not load.
Bytes LoadedBytes(LoadAccess access, std::string& notice) {
  UserFile file("QUIZMAR.USR", false, nullptr, InstantPauseFileCalls());
  UserTable table;
  LoadResult r = LoadUserFile(file, table, access);
  notice = r.Notice;
  if (r.Outcome != LoadOutcome::Loaded) return {};
  Bytes bytes;
  for (int slot = 1; slot <= table.RecordCount; ++slot) {
    const UserRecord record = EncodeRecord(table[slot]);
    bytes.insert(bytes.end(), record.Bytes.begin(), record.Bytes.end());
  }
  return bytes;
}

// Loads QUIZMAR.USR through the plan's calls, marks record 1 deleted and
// writes the table back, the plan armed with the fault at the call.
void WriteBackWithoutFirst(FaultPlan& plan, Fault fault, int call, WriteBackMode mode) {
  UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
  UserTable table;
  ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
  table[1].Deleted = 1;
  plan.Arm(fault, call);
  WriteUserTable(userFile, table, mode);
}

// A write-back that dies at each of its calls in turn, and the next start
// after it: a reader first, which must change nothing, then an opener that
// may write, which must leave the file whole and nothing hidden beside it.
void KilledAtEveryCallThenOpened(bool linked) {
  const int count = 4;
  const Bytes old = FileBytes(Players(count));
  const Bytes fresh = WithoutFirst(count);
  int putBack = 0;
  auto run = [&](FaultPlan& plan, Fault fault, int call) {
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", old);
    if (linked) fs::create_hard_link("QUIZMAR.USR", "LINK.USR");
    WriteBackWithoutFirst(plan, fault, call, WriteBackMode::WaitForLock);
    if (fault == Fault::None) return;
    SCOPED_TRACE(plan.Trace);
    const Bytes left = ReadBytes("QUIZMAR.USR");
    std::string notice;
    const Bytes read = LoadedBytes(LoadAccess::ReadOnly, notice);
    EXPECT_TRUE(read == old || read == fresh) << "a mix of " << read.size() << " bytes";
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), left);
    const Bytes opened = LoadedBytes(LoadAccess::ReadWrite, notice);
    EXPECT_EQ(opened, read);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), opened);
    if (linked) {
      EXPECT_EQ(ReadBytes("LINK.USR"), opened);
    }
    EXPECT_EQ(HiddenLeftovers(), std::vector<std::string>{});
    if (!notice.empty()) ++putBack;
  };
  const int calls = CallsOf(run);
  ASSERT_GT(calls, 5);
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call));
    FaultPlan plan;
    run(plan, Fault::Killed, call);
  }
  if (linked) {
    EXPECT_GT(putBack, 0);
  }
}

TEST(FileRulesKills, ARenameKilledAtEveryCallLeavesTheOldOrTheNewAndNothingHidden) {
  KilledAtEveryCallThenOpened(false);
}

TEST(FileRulesKills, AnInPlaceRewriteKilledAtEveryCallIsPutBackOrKept) {
  KilledAtEveryCallThenOpened(true);
}

}  // namespace

namespace {

// Another program that takes no lock changes the file while the write-back
// flushes what it wrote (the new file, or the journal): the last check
// before the commit sees it, nothing is written, and the change stays. Also
// where the file system's times do not show the change (whole seconds,
// and the change made within the same one), for it keeps the file's size.
TEST(FileRulesChanges, AChangeDuringTheFlushIsKeptAndNothingIsWritten) {
  const int count = 4;
  const Bytes old = FileBytes(Players(count));
  Bytes theirs = old;
  theirs[1] = 'Z';
  for (auto [linked, timesHidden] : {std::pair{false, false}, std::pair{true, false},
                                     std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string(linked ? "in place" : "by rename") +
                 (timesHidden ? ", times that do not show the change" : ""));
    // The flushes of a clean run, by call number.
    std::vector<int> flushes;
    for (int pass = 0; pass < 2; ++pass) {
      TempFolder folder;
      WriteBytes("QUIZMAR.USR", old);
      if (linked) fs::create_hard_link("QUIZMAR.USR", "LINK.USR");
      FaultPlan plan;
      plan.HideTimes = timesHidden;
      plan.OtherWriter = [&] { WriteBytes("QUIZMAR.USR", theirs); };
      UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
      UserTable table;
      ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
      table[1].Deleted = 1;
      if (pass == 0) {
        plan.Arm(Fault::None, 0);
        ASSERT_EQ(WriteUserTable(userFile, table, WriteBackMode::CompareFirst).Outcome,
                  WriteBackOutcome::Written);
        size_t at = 0;
        for (int call = 1;
             (at = plan.Trace.find(std::to_string(call) + ":", at)) != std::string::npos; ++call)
          if (plan.Trace.compare(at, std::to_string(call).size() + 6,
                                 std::to_string(call) + ":Flush") == 0)
            flushes.push_back(call);
        ASSERT_FALSE(flushes.empty()) << plan.Trace;
        continue;
      }
      // The first flush is of what the write-back wrote, before the commit.
      plan.Arm(Fault::Changed, flushes.front());
      WriteBackResult r = WriteUserTable(userFile, table, WriteBackMode::CompareFirst);
      SCOPED_TRACE(plan.Trace);
      EXPECT_EQ(r.Outcome, WriteBackOutcome::ChangedOnDisk) << r.Failure.Detail;
      EXPECT_EQ(ReadBytes("QUIZMAR.USR"), theirs);
      EXPECT_EQ(HiddenLeftovers(), std::vector<std::string>{});
    }
  }
}

// The numbers of a traced run's calls of that name, in order.
std::vector<int> CallsNamed(const std::string& trace, const std::string& name) {
  std::vector<int> numbers;
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find(' ', at);
    if (end == std::string::npos) end = trace.size();
    size_t colon = trace.find(':', at);
    if (colon < end && trace.compare(colon + 1, end - colon - 1, name) == 0)
      numbers.push_back(std::stoi(trace.substr(at, colon - at)));
    at = end + 1;
  }
  return numbers;
}

// A write-back in place removes its journal when it has written the file,
// and only then lets go of it. A start that opened the journal just before
// finds, once it has the journal's lock, that it is gone: the finished
// write-back is not undone. (A journal still there, of a write-back cut off
// before it removed it, is played back: the old records.)
TEST(FileRulesChanges, AJournalRemovedBeforeItsLockIsTakenIsNotPlayedBack) {
#ifdef _WIN32
  // Windows 10 takes a file's name away when it is deleted, or shows the
  // delete pending until the last close; Wine does neither for a file that
  // is open, so the start cannot tell there.
  GTEST_SKIP() << "no sign of a file deleted while it is open";
#endif
  const int count = 4;
  const Bytes old = FileBytes(Players(count));
  const Bytes fresh = WithoutFirst(count);
  const char* journal = ".QUIZMAR.USR.journal";
  // The write-back in place cut off at its journal's removal: the file holds
  // the new records, the journal the old ones.
  auto cutOffBeforeTheRemoval = [&] {
    int removal = 0;
    for (Fault fault : {Fault::None, Fault::Killed}) {
      fs::remove_all("QUIZMAR.USR"), fs::remove_all("LINK.USR"), fs::remove_all(journal);
      WriteBytes("QUIZMAR.USR", old);
      fs::create_hard_link("QUIZMAR.USR", "LINK.USR");
      FaultPlan plan;
      WriteBackWithoutFirst(plan, fault, removal, WriteBackMode::CompareFirst);
      if (fault == Fault::None) {
        ASSERT_FALSE(CallsNamed(plan.Trace, "Remove").empty()) << plan.Trace;
        removal = CallsNamed(plan.Trace, "Remove").back();
      }
    }
    ASSERT_TRUE(fs::exists(journal));
    ASSERT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
  };
  TempFolder folder;
  // A start with the journal there: the journal's lock is its first lock
  // after it opens the journal (the one before is the file's).
  cutOffBeforeTheRemoval();
  FaultPlan plan;
  std::string notice;
  {
    UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
    UserTable table;
    ASSERT_EQ(LoadUserFile(userFile, table).Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), old);
  }
  std::vector<int> opens = CallsNamed(plan.Trace, "OpenInFolder");
  std::vector<int> locks = CallsNamed(plan.Trace, "TryLock");
  ASSERT_FALSE(opens.empty()) << plan.Trace;
  auto lock = std::find_if(locks.begin(), locks.end(), [&](int n) { return n > opens.front(); });
  ASSERT_NE(lock, locks.end()) << plan.Trace;

  // The same start, with the write-back finishing between its open of the
  // journal and its lock.
  cutOffBeforeTheRemoval();
  plan = FaultPlan();
  plan.OtherWriter = [&] { fs::remove(journal); };
  plan.Arm(Fault::Changed, *lock);
  UserFile userFile("QUIZMAR.USR", false, nullptr, FaultyFileCalls(plan));
  UserTable table;
  LoadResult r = LoadUserFile(userFile, table);
  SCOPED_TRACE(plan.Trace);
  ASSERT_EQ(r.Outcome, LoadOutcome::Loaded);
  EXPECT_EQ(r.Notice, "");
  EXPECT_EQ(table.RecordCount, count - 1);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), fresh);
  EXPECT_EQ(ReadBytes("LINK.USR"), fresh);
}

}  // namespace

// --set and --delete on real files: each value taken as its field editor
// takes typed text, every refusal named with nothing written, the records
// that all and --played-before choose, and the dry run and --verbose
// listings; the dry run leaves the folder exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "support/child_process.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The exit status expected when a change is refused, whether the command line or the loaded file
// rules it out. A choice that keeps no record ends with 201 instead.
constexpr int Refused = 202;

// Runs the program in the test's current folder. The arguments name no file, so the program has to
// find the QUIZMAR.USR that the test wrote there under the same relative name. The arguments are
// taken by value, so the insertion below does not touch the caller's list.
ProgramRun Usredit(std::vector<std::string> args,
                   std::vector<std::pair<std::string, std::string>> environment = {}) {
  args.insert(args.begin(), USREDIT_BINARY);
  return RunProgram(args, fs::current_path(), environment);
}

// Every name in the folder with its bytes and its modification time, to the
// nanosecond: what "touches nothing" means.
std::map<std::string, std::string> FolderState() {
  // The map sorts by name, so two states compare equal whatever order the directory iterator
  // gives, which the standard leaves open.
  std::map<std::string, std::string> state;
  // A file made and removed again still changes the folder's own time.
  struct stat self;
  // The folder itself is kept under the key ".", which no entry can take, because
  // directory_iterator skips the dot names.
  stat(".", &self);
  state["."] = std::to_string(self.st_mtim.tv_sec) + "." + std::to_string(self.st_mtim.tv_nsec);
  for (const auto& entry : fs::directory_iterator(".")) {
    struct stat info;
    // lstat describes a link itself and not its target, so a file replaced by a link shows up in
    // the mode.
    lstat(entry.path().c_str(), &info);
    auto bytes = ReadBytes(entry.path());
    // Bytes, time and mode go into one string. A file rewritten with the same bytes still differs
    // by its time, and a changed permission by its mode.
    state[entry.path().filename().string()] =
        std::string(bytes.begin(), bytes.end()) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
        std::to_string(info.st_mtim.tv_nsec) + " mode " + std::to_string(info.st_mode);
  }
  return state;
}

// Fills the text with spaces up to the width of a stored field. The width counts bytes, which fits
// the single-byte code page of the file; a longer text would be cut.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Three changes to all records in one run must end in one write and one backup, with no working
// file left beside them.
TEST(Change, ASeasonResetIsOneCommandLineAndOneWriteBack) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Cy}));
  ProgramRun run = Usredit(
      {"--backup", "--set=all:HighScore=0", "--set=all:Cumulative=0", "--set=all:TimesPlayed=0"});
  EXPECT_EQ(run.status, 0) << run.err;
  // CY had nothing yet: only the six values of ANN and BEN changed.
  EXPECT_EQ(run.err,
            "usredit: kept the old file as QUIZMAR.BAK.\n"
            "usredit: changed 6 values in QUIZMAR.USR.\n");
  EXPECT_EQ(run.out, "");
  // The described fields come in the order Name, TimesPlayed, HighScore, NextQuestion, LastPlayed,
  // Cumulative, which is not the order of the options above. NextQuestion and LastPlayed must come
  // through the reset unchanged.
  EXPECT_EQ(
      DescribeRecords(ReadBytes("QUIZMAR.USR")),
      (std::vector<std::string>{"ANN|0|0|12|1/1/91|0", "BEN|0|0|13|2/2/92|0", "CY|0|0|1||0"}));
  // The backup holds the scores from before the reset, so it has to be taken from the old bytes
  // and not from the changed table.
  EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), FileBytes({Ann, Ben, Cy}));
  EXPECT_EQ(StrayFiles(".", {"QUIZMAR.BAK", "QUIZMAR.USR"}), std::vector<std::string>{});
}

TEST(Change, AValueIsTakenAsItsFieldEditorTakesTypedText) {
  TempFolder folder;
  // A text that is set fills its whole field with spaces: 1/2/93 has six characters and is stored
  // with two spaces after it to make eight. ANN, which comes from the test's own records, shows no
  // such spaces, so the padding also tells which field was written. Numbers may have leading
  // spaces, a plus sign, or a dollar sign for hexadecimal: $ff is stored as 255.
  const struct {
    std::string change;
    std::string stored;  // record 1 afterwards, as DescribeRecords gives it
  } cases[] = {
      {"1:Name=smith", Padded("SMITH", 25) + "|3|40|12|1/1/91|120"},
      // The field's name in any letter case; leading spaces kept, as typed.
      {"1:nAmE=  o'hara jr.", Padded("  O'HARA JR.", 25) + "|3|40|12|1/1/91|120"},
      // Only a to z are upper-cased; ü (0x81 in the code page) stays.
      {"1:Name=müller", Padded("M\x81LLER", 25) + "|3|40|12|1/1/91|120"},
      {"1:Name=" + std::string(25, 'x'), std::string(25, 'X') + "|3|40|12|1/1/91|120"},
      {"1:Name= ", std::string(25, ' ') + "|3|40|12|1/1/91|120"},
      {"1:LastPlayed=1/2/93", "ANN|3|40|12|1/2/93  |120"},
      {"1:LastPlayed=soon", "ANN|3|40|12|SOON    |120"},
      {"1:HighScore=  42", "ANN|3|42|12|1/1/91|120"},
      {"1:HighScore=+7", "ANN|3|7|12|1/1/91|120"},
      {"1:HighScore=-0", "ANN|3|0|12|1/1/91|120"},
      {"1:HighScore=$7fff", "ANN|3|32767|12|1/1/91|120"},
      {"1:HighScore=$ff", "ANN|3|255|12|1/1/91|120"},
      {"1:TimesPlayed=32767", "ANN|32767|40|12|1/1/91|120"},
      {"1:NextQuestion=000000000005", "ANN|3|40|5|1/1/91|120"},  // twelve characters
      {"1:Cumulative=2147483647", "ANN|3|40|12|1/1/91|2147483647"},
      {"1:Cumulative=$7FFFFFFF", "ANN|3|40|12|1/1/91|2147483647"},
  };
  for (const auto& c : cases) {
    // The file is written anew for each case, as the change of the case before would otherwise
    // still be in record 1.
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    // The UTF-8 locale lets the program read the two bytes of ü in the argument as one character,
    // which it then stores as the single byte 0x81.
    ProgramRun run = Usredit({"--set=" + c.change}, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(run.status, 0) << c.change << ": " << run.err;
    auto records = DescribeRecords(ReadBytes("QUIZMAR.USR"));
    // This has to stop the test when it fails, because the next lines index both records.
    ASSERT_EQ(records.size(), 2u) << c.change;
    EXPECT_EQ(records[0], c.stored) << c.change;
    // The second record is checked too: a change addressed to record 1 must leave its neighbour
    // alone.
    EXPECT_EQ(records[1], "BEN|5|60|13|2/2/92|300") << c.change;
  }
}

// Covers faults found in the command line itself and faults that show once the file is loaded.
// Both kinds must end with the same status and the same closing sentence.
TEST(Change, ARefusedRecordFieldOrValueWritesNothingAndSaysWhy) {
  TempFolder folder;
  const auto bytes = FileBytes({Ann, Ben, Cy});
  // Many cases sit just past a limit: 32768 and $8000 are the same number, one above 32767, and a
  // Name of 26 characters is one too long. 0000000000005 is refused for its 13 characters although
  // its value is 5. In the case with three changes, record 4 is named by two of them but reported
  // once.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> sentences;
  } cases[] = {
      {{"--set=1:HighScore=32768"},
       {"--set=1:HighScore=32768: \"32768\" is not a number from 0 to 32767, as the editor "
        "takes them for HighScore."}},
      {{"--set=1:HighScore=$8000"},
       {"--set=1:HighScore=$8000: \"$8000\" is not a number from 0 to 32767, as the editor "
        "takes them for HighScore."}},
      {{"--set=2:TimesPlayed=-5"},
       {"--set=2:TimesPlayed=-5: \"-5\" is not a number from 0 to 32767, as the editor takes "
        "them for TimesPlayed."}},
      {{"--set=1:HighScore=42 "},
       {"--set=1:HighScore=42 : \"42 \" is not a number from 0 to 32767, as the editor takes "
        "them for HighScore."}},
      {{"--set=1:Cumulative=2147483648"},
       {"--set=1:Cumulative=2147483648: \"2147483648\" is not a number from 0 to 2147483647, as "
        "the editor takes them for Cumulative."}},
      {{"--set=1:Cumulative=$FFFFFFFF"},
       {"--set=1:Cumulative=$FFFFFFFF: \"$FFFFFFFF\" is not a number from 0 to 2147483647, as "
        "the editor takes them for Cumulative."}},
      {{"--set=1:NextQuestion=$"},
       {"--set=1:NextQuestion=$: \"$\" is not a number from 0 to 32767, as the editor takes them "
        "for NextQuestion."}},
      {{"--set=1:HighScore=0000000000005"},
       {"--set=1:HighScore=0000000000005: \"0000000000005\" is longer than the 12 characters "
        "that the editor takes for a number."}},
      {{"--set=1:Name="},
       {"--set=1:Name=: an empty Name is not stored: its editor stores nothing for an empty "
        "entry."}},
      {{"--set=1:LastPlayed=12/24/1993"},
       {"--set=1:LastPlayed=12/24/1993: \"12/24/1993\" is longer than the 8 characters of "
        "LastPlayed."}},
      {{"--set=1:Name=" + std::string(26, 'x')},
       {"--set=1:Name=" + std::string(26, 'x') + ": \"" + std::string(26, 'x') +
        "\" is longer than the 25 characters of Name."}},
      {{"--set=1:Name=€uro"},
       {"--set=1:Name=€uro: the value holds \"€\" (U+20AC), which code page 437 does not "
        "have."}},
      {{"--set=1:Name=a\tb"},
       {"--set=1:Name=a\\x09b: the value holds a control character (U+0009), which the field "
        "editors do not take."}},
      // The code page's pictures of its control bytes: typed, the line
      // editor drops them, and in the file they would be ESC and DEL.
      {{"--set=1:Name=x\u2190y"},
       {"--set=1:Name=x\u2190y: the value holds \"\u2190\" (U+2190), the code page's picture "
        "of a control code, which the field editors do not take."}},
      {{"--set=1:LastPlayed=1\u2302"},
       {"--set=1:LastPlayed=1\u2302: the value holds \"\u2302\" (U+2302), the code page's "
        "picture of a control code, which the field editors do not take."}},
      {{"--set=1:Score=5"},
       {"--set=1:Score=5: \"Score\" is not one of Name, LastPlayed, HighScore, Cumulative, "
        "TimesPlayed or NextQuestion."}},
      {{"--set=0:Name=A"}, {"--set=0:Name=A: \"0\" is not a record number (1 to 500) or all."}},
      {{"--set=first:Name=A"},
       {"--set=first:Name=A: \"first\" is not a record number (1 to 500) or all."}},
      {{"--delete=-1"}, {"--delete=-1: \"-1\" is not a record number (1 to 500) or all."}},
      // Past the file's records: found once the file is loaded.
      {{"--set=4:Name=A", "--delete=9", "--delete=4"},
       {"QUIZMAR.USR has no record 4; it holds 3 records.",
        "QUIZMAR.USR has no record 9; it holds 3 records."}},
      // Every fault of the command line at once, each change's in its order.
      {{"--set=x:HighScore=-1", "--delete=y"},
       {"--set=x:HighScore=-1: \"x\" is not a record number (1 to 500) or all.",
        "--set=x:HighScore=-1: \"-1\" is not a number from 0 to 32767, as the editor takes them "
        "for HighScore.",
        "--delete=y: \"y\" is not a record number (1 to 500) or all."}},
      {{"--delete=all"},
       {"the changes would remove every record of QUIZMAR.USR, and a user file holds at least "
        "one."}},
      {{"--delete=1", "--delete=2", "--delete=3"},
       {"the changes would remove every record of QUIZMAR.USR, and a user file holds at least "
        "one."}},
  };
  for (const auto& c : cases) {
    WriteBytes("QUIZMAR.USR", bytes);
    ProgramRun run = Usredit(c.args, {{"LC_ALL", "C.UTF-8"}});
    // The sentences in the table leave out the program's name and the closing line, which are
    // added here. The whole error output is compared, so an extra, missing or reordered sentence
    // fails the case.
    std::string expected;
    for (const auto& sentence : c.sentences) expected += "usredit: " + sentence + "\n";
    expected += "usredit: nothing was written to QUIZMAR.USR.\n";
    EXPECT_EQ(run.status, Refused) << c.args[0];
    EXPECT_EQ(run.err, expected) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), bytes) << c.args[0];
    // A refusal must leave no new or temporary file in the folder either.
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{}) << c.args[0];
  }
}

// One long value and 25 bad numbers make 26 faults. The program prints 20 of them, then one line
// that counts the other 6, then the closing line: 22 lines in all.
TEST(Change, FaultsAreBoundedAndQuoteOnlyTheStartOfAValue) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
  // The value starts with a real ESC character, which a terminal would act on if the message
  // repeated it as it is.
  std::vector<std::string> args = {"--set=1:Name=\x1b]0;" + std::string(100, 'y')};
  for (int i = 0; i < 25; ++i) args.push_back("--set=1:HighScore=x" + std::to_string(i));
  ProgramRun run = Usredit(args, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(run.status, Refused);
  std::vector<std::string> lines;
  for (size_t at = 0; at < run.err.size();) {
    size_t end = run.err.find('\n', at);
    lines.push_back(run.err.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 22u) << run.err;
  // The control character shows as an escape, and the long value as its start.
  EXPECT_EQ(lines[0], "usredit: --set=1:Name=\\x1b]0;" + std::string(29, 'y') +
                          "...: the value holds a control character (U+001B), which the field "
                          "editors do not take.");
  EXPECT_EQ(lines[1],
            "usredit: --set=1:HighScore=x0: \"x0\" is not a number from 0 to 32767, as the "
            "editor takes them for HighScore.");
  EXPECT_EQ(lines[20], "usredit: and 6 more faults.");
  EXPECT_EQ(lines[21], "usredit: nothing was written to QUIZMAR.USR.");
  // The escaped form in the first line is not enough: no raw ESC may appear anywhere in the error
  // output.
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann}));
}

// The filters narrow what "all" stands for, while a record number picks its record whether or not
// the filters keep it.
TEST(Change, AllTakesTheRecordsThatFindAndPlayedBeforeKeep) {
  TempFolder folder;
  // Dates that sort wrongly as text: 1/2/93 is after 02/29/92, 01/01/01 is
  // 2001, and "" and SOON are no dates and never before any.
  const TestRecord Old{"OLD TIMER", 1, 1, 1, "02/29/92", 1};
  // The two-digit year 01 has to be read as 2001: the case with 2000-01-01 must keep this record,
  // though 1901 would be before that date.
  const TestRecord Millennium{"MILLENNIUM", 1, 1, 1, "01/01/01", 1};
  const TestRecord Soon{"SOON ANN", 1, 1, 1, "SOON", 1};
  const std::vector<TestRecord> players = {Ann, Old, Smith, Millennium, Cy, Soon};
  // With both filters a record must pass both: "ann" finds ANN and SOON ANN, but SOON is no date,
  // so one record goes. Deleting 1, 3 and 1 again removes two records, ANN and SMITH, since 3
  // still means the third loaded record once 1 is gone. In the last case "all" is SMITH alone, yet
  // --delete=2 removes OLD TIMER, which the search did not find.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;  // the names left, in file order
    std::string sentence;
  } cases[] = {
      {{"--played-before=1/1/93", "--delete=all"},
       {"SMITH", "MILLENNIUM", "CY", "SOON ANN"},
       "removed 2 records"},
      {{"--played-before=2000-01-01", "--delete=all"},
       {"MILLENNIUM", "CY", "SOON ANN"},
       "removed 3 records"},
      {{"--find=ann", "--delete=all"},
       {"OLD TIMER", "SMITH", "MILLENNIUM", "CY"},
       "removed 2 records"},
      {{"--find=ann", "--played-before=1/1/2099", "--delete=all"},
       {"OLD TIMER", "SMITH", "MILLENNIUM", "CY", "SOON ANN"},
       "removed 1 record"},
      // Record numbers are the loaded ones, whatever is removed beside them.
      {{"--delete=1", "--delete=3", "--delete=1"},
       {"OLD TIMER", "MILLENNIUM", "CY", "SOON ANN"},
       "removed 2 records"},
      {{"--find=smith", "--set=all:HighScore=1", "--delete=2"},
       {"ANN", "SMITH", "MILLENNIUM", "CY", "SOON ANN"},
       "changed 1 value and removed 1 record"},
  };
  for (const auto& c : cases) {
    WriteBytes("QUIZMAR.USR", FileBytes(players));
    ProgramRun run = Usredit(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err, "usredit: " + c.sentence + " in QUIZMAR.USR.\n") << c.args[0];
    std::vector<std::string> names;
    // The name is the part before the first bar of a described record; the other fields do not
    // matter for which records are left.
    for (const auto& r : DescribeRecords(ReadBytes("QUIZMAR.USR")))
      names.push_back(r.substr(0, r.find('|')));
    EXPECT_EQ(names, c.names) << c.args[0];
  }
  // A choice that keeps no record changes nothing: 201, as for --list.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--played-before=1/1/80", "--delete=all"},
        {"--find=zed", "--set=all:Name=X"}}) {
    WriteBytes("QUIZMAR.USR", FileBytes(players));
    ProgramRun run = Usredit(args);
    EXPECT_EQ(run.status, 201) << args[0];
    // Here the test asks just that the message names the file, and leaves its wording open.
    EXPECT_NE(run.err.find("QUIZMAR.USR"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes(players));
  }
}

// The same changes run first as dry runs and then for real, and both must print the same listing,
// so the dry run can be relied on as a preview.
TEST(Change, TheDryRunListsTheChangesAndLeavesEveryByteOfTheFolder) {
  TempFolder folder;
  // The byte 0x9a is Ü in code page 437; the listing below has to show it as UTF-8.
  const TestRecord Muller{"M\x9aLLER", 2, 10, 3, "1/1/90", 20};
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Muller, Cy}));
  // An older backup is there because the dry runs also ask for --backup: they must neither replace
  // it nor touch its time.
  WriteText("QUIZMAR.BAK", "an older backup");
  // The date limit is strict: ANN played on 1/1/91 itself and stays, so "all" is record 3 alone.
  // The listing goes by record number, although the deletion comes first in the arguments. The new
  // Name is shown with the spaces it is stored with.
  const std::string listing =
      "record 1: HighScore 40 -> 0\n"
      "record 2: Name \"BEN\" -> \"BEN JR.                  \"\n"
      "record 3: removed Name=\"MÜLLER\" LastPlayed=\"1/1/90\" HighScore=10 Cumulative=20 "
      "TimesPlayed=2 NextQuestion=3\n";
  const std::vector<std::string> changes = {"--played-before=1/1/91", "--delete=all",
                                            "--set=1:HighScore=0", "--set=2:Name=ben jr."};
  // Taken after the last file is set up, since any later write by the test itself would count as a
  // difference.
  auto before = FolderState();
  for (const char* dryRun : {"--dry-run", "-n"}) {
    std::vector<std::string> args = changes;
    args.insert(args.begin(), {dryRun, "--backup"});
    ProgramRun run = Usredit(args, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, listing);
    EXPECT_EQ(run.err, "usredit: dry run: nothing was written to QUIZMAR.USR.\n");
    // Compared after both spellings of the option. The second run can start from the same files
    // because the first must have left them alone.
    EXPECT_EQ(FolderState(), before) << dryRun;
  }
  // The same change for real, with the same listing after it.
  std::vector<std::string> args = changes;
  args.insert(args.begin(), "--verbose");
  ProgramRun run = Usredit(args, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, listing);
  // The two values are HighScore of record 1 and Name of record 2; the removed record counts apart
  // from them.
  EXPECT_EQ(run.err, "usredit: changed 2 values and removed 1 record in QUIZMAR.USR.\n");
  EXPECT_EQ(
      DescribeRecords(ReadBytes("QUIZMAR.USR")),
      (std::vector<std::string>{"ANN|3|0|12|1/1/91|120",
                                Padded("BEN JR.", 25) + "|5|60|13|2/2/92|300", "CY|0|0|1||0"}));
}

TEST(Change, TheDryRunNeedsOnlyToReadTheFile) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  // Nobody may write the file now, but root is not held by these bits, so the test has to give up
  // its rights before it runs the program.
  chmod("QUIZMAR.USR", 0444);
  // The change of user happens in a child process, so the test process keeps its own rights. The
  // child reports by its exit status: 99 if it could not change user, 1 if the dry run went wrong,
  // 2 if the real run did not end with error 5, and 0 if all went well.
  int status = RunInChild([&] {
    if (!DropToNobody()) return 99;
    ProgramRun dry = RunProgram({USREDIT_BINARY, "--dry-run", "--set=2:HighScore=1"}, ".");
    ProgramRun real = RunProgram({USREDIT_BINARY, "--set=2:HighScore=1"}, ".");
    if (dry.status != 0 || dry.out != "record 2: HighScore 60 -> 1\n") return 1;
    // Writing needs write access, as in the editor: error 5.
    return real.status == 5 ? 0 : 2;
  });
  // A missing right to change user says nothing about the program, so the test is skipped and not
  // failed.
  if (status == 99) GTEST_SKIP() << "cannot become another user here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({Ann, Ben}));
}

// A change that alters no value must not lead to a write, nor to the backup that -b asks for, and
// -v has nothing to list.
TEST(Change, AChangeToTheValuesAlreadyThereWritesNothing) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  auto before = FolderState();
  // ANN's high score is 40 and BEN's next question 13 ($d) already.
  ProgramRun run = Usredit({"-b", "--set=1:HighScore=40", "--set=2:NextQuestion=$d", "-v"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "usredit: QUIZMAR.USR already holds these values; nothing was written.\n");
  // This also compares the folder's own time, so even a backup or working file made and removed
  // again would be noticed.
  EXPECT_EQ(FolderState(), before);
}

}  // namespace

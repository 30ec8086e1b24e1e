// --diff against a user file and an export, with diff's statuses, and the
// import's dry run and --verbose listing: the records matched by their
// place in the file, on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the program in the current folder, so a test must create its TempFolder before the first
// call. The UTF-8 locale is fixed to keep the output the same on every machine.
ProgramRun Usredit(std::vector<std::string> args) {
  args.insert(args.begin(), USREDIT_BINARY);
  return RunProgram(args, fs::current_path(), {{"LC_ALL", "C.UTF-8"}});
}

// For runs that need a redirection or a pipe. With a pipe, sh gives the status of the last
// command, so the one under test has to stand on the right.
ProgramRun Shell(const std::string& command) {
  return RunProgram({"/bin/sh", "-c", command}, fs::current_path(), {{"LC_ALL", "C.UTF-8"}});
}

// ANN after one more game. Four fields differ from the record Ann, but the next question is still
// 12, so a correct listing has no line for NextQuestion.
const TestRecord AnnNow{"ANN", 4, 70, 12, "3/3/93", 190};

TEST(Diff, AnswersAsDiffDoesForAUserFileAndForEitherExport) {
  TempFolder folder;
  WriteBytes("QUIZMAR.BAK", FileBytes({Ann, Ben, Cy}));
  WriteBytes("QUIZMAR.USR", FileBytes({AnnNow, Ben}));
  WriteBytes("SAME.USR", FileBytes({Ann, Ben, Cy}));
  // Reads from the file given to --diff, the old side, to the user file, the new one. Changes come
  // one field to a line in the order of the CSV header, a removed record comes whole on one line,
  // and BEN, who is equal in both, is not mentioned.
  const std::string listing =
      "record 1: LastPlayed \"1/1/91\" -> \"3/3/93\"\n"
      "record 1: HighScore 40 -> 70\n"
      "record 1: Cumulative 120 -> 190\n"
      "record 1: TimesPlayed 3 -> 4\n"
      "record 3: removed Name=\"CY\" LastPlayed=\"\" HighScore=0 Cumulative=0 TimesPlayed=0 "
      "NextQuestion=1\n";
  ProgramRun changed = Usredit({"--diff=QUIZMAR.BAK"});
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_EQ(changed.out, listing);
  EXPECT_EQ(changed.err, "");
  // The other way round the record is added.
  ProgramRun back = Usredit({"--diff=QUIZMAR.USR", "QUIZMAR.BAK"});
  EXPECT_EQ(back.status, 1);
  EXPECT_NE(back.out.find("record 3: added Name=\"CY\""), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("record 1: HighScore 70 -> 40\n"), std::string::npos) << back.out;

  // SAME.USR is a separate file with equal content, so status 0 comes from comparing records and
  // not from two equal names.
  ProgramRun same = Usredit({"--diff=SAME.USR", "QUIZMAR.BAK"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "");

  // An export of the backup is the backup's records, in either format and
  // from standard input.
  for (const char* format : {"csv", "json"}) {
    // The ending gives the format here, so --diff needs no --format. Standard input has no name to
    // judge by, which is why the piped run below must give it.
    std::string file = std::string("old.") + format;
    ASSERT_EQ(Shell(std::string(USREDIT_BINARY) + " --export=" + format + " QUIZMAR.BAK > " + file)
                  .status,
              0);
    ProgramRun byName = Usredit({"--diff=" + file});
    EXPECT_EQ(byName.status, 1) << byName.err;
    EXPECT_EQ(byName.out, listing) << format;
    // Exports QUIZMAR.USR and compares the result with the same file. Any field lost or altered on
    // the way through the export would show as a difference and give status 1.
    ProgramRun piped = Shell(std::string(USREDIT_BINARY) + " --export=" + format + " | " +
                             USREDIT_BINARY + " --diff=- --format=" + format);
    EXPECT_EQ(piped.status, 0) << format << ": " << piped.err;
    EXPECT_EQ(piped.out, "") << format;
  }
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), FileBytes({AnnNow, Ben}));
}

// Statuses 0 and 1 are answers, equal and different, so a failure must use neither. A user file
// that cannot be read ends with its run-time error; a faulty CSV or JSON file ends with 202. The
// ending decides which: GONE.BAK gives 2 and gone.json gives 202.
TEST(Diff, TroubleIsTwoOrMoreWithNothingOnStandardOutput) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
  WriteText("bad.csv",
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
            "\"ANN\",\"1/1/91\",40000,120,3,12\r\n");
  WriteText("short.usr", "too short");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--diff=GONE.BAK"},
       2,
       "Runtime error 002 at 0001:0010.\r\nusredit: GONE.BAK was not found in the current "
       "folder.\n"},
      {{"--diff=short.usr"},
       100,
       "Runtime error 100 at 0001:0040.\r\nusredit: short.usr ended inside record 1: it holds "
       "no whole record.\n"},
      {{"--diff=QUIZMAR.USR", "GONE.USR"},
       2,
       "Runtime error 002 at 0001:0010.\r\nusredit: GONE.USR was not found in the current "
       "folder.\n"},
      {{"--diff=bad.csv"},
       202,
       "usredit: bad.csv: line 2: HighScore 40000 is outside -32768 to 32767.\n"},
      {{"--diff=gone.json"},
       202,
       "usredit: could not open gone.json: No such file or directory.\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = Usredit(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
}

TEST(Diff, AfterASetWithBackupTheBackupShowsTheChange) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  // Record 2 is BEN as the file stands before the deletion. Had the numbers moved first, there
  // would be no record 2 to set, and the run could not end with the 61 seen below in record 1.
  ASSERT_EQ(Usredit({"-b", "--set=2:HighScore=61", "--delete=1"}).status, 0);
  ProgramRun diff = Usredit({"--diff=QUIZMAR.BAK"});
  EXPECT_EQ(diff.status, 1);
  // By place: BEN is record 1 now, and record 2 is gone.
  EXPECT_EQ(diff.out,
            "record 1: Name \"ANN\" -> \"BEN\"\n"
            "record 1: LastPlayed \"1/1/91\" -> \"2/2/92\"\n"
            "record 1: HighScore 40 -> 61\n"
            "record 1: Cumulative 120 -> 300\n"
            "record 1: TimesPlayed 3 -> 5\n"
            "record 1: NextQuestion 12 -> 13\n"
            "record 2: removed Name=\"BEN\" LastPlayed=\"2/2/92\" HighScore=60 Cumulative=300 "
            "TimesPlayed=5 NextQuestion=13\n");
}

// The dry runs come before the real import because that one changes QUIZMAR.USR; afterwards there
// would be no differences left to list. The same listing is expected from both, so the forecast is
// held to what the import then does.
TEST(ImportDryRun, ListsTheChangesByPlaceAndTouchesNothing) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  WriteText("new.csv",
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
            "\"ANN\",\"1/1/91\",41,120,3,12\r\n\"BEN\",\"2/2/92\",60,300,5,13\r\n"
            "\"NEW\",\"\",0,0,0,1\r\n");
  const std::string listing =
      "record 1: HighScore 40 -> 41\n"
      "record 3: added Name=\"NEW\" LastPlayed=\"\" HighScore=0 Cumulative=0 TimesPlayed=0 "
      "NextQuestion=1\n";
  auto bytes = ReadBytes("QUIZMAR.USR");
  // --backup is accepted with a dry run but must not take effect: StrayFiles below would find a
  // QUIZMAR.BAK.
  ProgramRun dry = Usredit({"--import=new.csv", "--dry-run", "--backup"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, listing);
  // The note goes to standard error, so that standard output holds the listing alone.
  EXPECT_EQ(dry.err, "usredit: dry run: nothing was written to QUIZMAR.USR.\n");
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), bytes);
  EXPECT_EQ(StrayFiles(".", {"QUIZMAR.USR", "new.csv"}), std::vector<std::string>{});

  // A missing user file: every record would be new.
  ProgramRun missing = Usredit({"--import=new.csv", "-n", "OTHER.USR"});
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.out.rfind("record 1: added Name=\"ANN\"", 0), 0u) << missing.out;
  EXPECT_EQ(missing.err,
            "usredit: OTHER.USR was not found in the current folder.\n"
            "usredit: dry run: nothing was written to OTHER.USR.\n");
  EXPECT_FALSE(fs::exists("OTHER.USR"));
  // And so they are listed after the import wrote the file anew.
  ProgramRun rebuilt = Usredit({"--import=new.csv", "-v", "OTHER.USR"});
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(rebuilt.out, missing.out);
  // Status 0 proves that the file just written holds exactly the records of new.csv.
  EXPECT_EQ(Usredit({"--diff=new.csv", "OTHER.USR"}).status, 0);

  ProgramRun real = Usredit({"--import=new.csv", "--verbose"});
  EXPECT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(real.out, listing);
  // The count is of all the records written, not of the two that the listing shows as changed or
  // added.
  EXPECT_EQ(real.err, "usredit: wrote 3 records to QUIZMAR.USR.\n");
  EXPECT_EQ(Usredit({"--diff=new.csv"}).status, 0);
}

}  // namespace

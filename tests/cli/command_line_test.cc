// The real usredit on the command line, without a terminal: every option
// form, the faults with their sentences and statuses, and the modes that
// need no terminal, on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/child_process.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The status for a command line that is wrong in itself. The fault tests expect it with an empty
// standard output, unlike 201, where the command was well formed but chose no record.
constexpr int UsageError = 200;

// Each test gets its own fixture, and so its own folder. The tests write their files by relative
// names and the program then finds them under folder.Path(), so the two must be the same place:
// TempFolder has to make itself the current folder for as long as it lives.
class CommandLine : public ::testing::Test {
 protected:
  // Puts the path of the built program in front of the arguments, so a test lists just what a user
  // would type after the name. The vector is taken by value, which lets the insert leave the
  // caller's list alone. The environment pairs are passed on to RunProgram.
  ProgramRun Run(std::vector<std::string> args,
                 std::vector<std::pair<std::string, std::string>> environment = {}) {
    args.insert(args.begin(), USREDIT_BINARY);
    return RunProgram(args, folder.Path(), environment);
  }
  // Declared as a member so that it exists before the test body writes its first file and lasts
  // until the body has ended.
  TempFolder folder;
};

TEST_F(CommandLine, HelpAndVersionNeedNoFileAndNoTerminal) {
  // The first element names its type in full because a braced list inside a braced list gives the
  // compiler nothing to deduce from; the rest then follow it. "--he" is a shortened --help, "-l"
  // shows that help wins over a mode, and "x.usr" does not exist, so opening it would show.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--he"}, {"-l", "--help"}, {"-h", "x.usr"}}) {
    ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 0) << args[0];
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The same idiom is used for the version text and the error reports.
    EXPECT_EQ(run.out.rfind("Usage: usredit [OPTION]... [FILE]\n", 0), 0u) << run.out;
    // Only the presence of each text is checked, not its place, so the help may be reordered or
    // reworded freely. An option that is renamed or dropped must be changed here too.
    for (const char* option :
         {"--record=N", "--find=TEXT", "--list", "--export=FORMAT", "--import=PATH",
          "--format=FORMAT", "--sort=COLUMN", "--top=N", "--backup", "--version", "QUIZMAR.BAK",
          "--view", "--played-before=DATE", "--set=RECORD:FIELD=VALUE", "--delete=RECORD",
          "--dry-run", "--verbose", "--diff=OTHER"})
      EXPECT_NE(run.out.find(option), std::string::npos) << option;
    // Every exit status the program has, at the end.
    size_t statuses = run.out.find("\nExit status:\n");
    // Must be an ASSERT: the position found is the starting point of the searches that follow, and
    // npos would make each of them fail without saying why.
    ASSERT_NE(statuses, std::string::npos);
    // The search starts at the heading, so a number elsewhere in the help cannot stand in for a
    // missing status. The spaces on both sides keep "  1 " from matching inside a longer number.
    for (const char* status : {"  0 ", "  1 ", "  200 ", "  201 ", "  202 ", "  203 ", "  255 "})
      EXPECT_NE(run.out.find(status, statuses), std::string::npos) << status;
    EXPECT_EQ(run.err, "");
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"-V"}}) {
    ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 0);
    // The name and version first, as scripts read them; then the licence.
    EXPECT_EQ(run.out.rfind("usredit " USREDIT_VERSION "\nCopyright 2026 ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("License: MIT"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // None of these runs may leave anything behind, not even a new user file.
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// Each case is one bad command line and the exact sentence it must give. The cases cover unknown
// and ambiguous options, missing or unwanted values, repeated options, modes that exclude each
// other, and options that do not apply to the chosen mode.
TEST_F(CommandLine, FaultsSayWhatIsWrongBeforeAnyFileIsOpened) {
  // No QUIZMAR.USR here: a fault found after opening would be error 2.
  const struct {
    // What follows the program's name, one element for each argument. An empty string is a real
    // argument here: {"-r", ""} gives a value that is present but not a number, which differs from
    // "-r" alone.
    std::vector<std::string> args;
    // Only the middle of the message. The loop adds "usredit: " before it and the hint about
    // --help after it, so neither is repeated in the table.
    std::string sentence;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'."},
      {{"-x"}, "unknown option '-x'."},
      {{"-lx"}, "unknown option '-x'."},
      {{"--f=csv"}, "the option '--f=csv' could mean --find or --format."},
      {{"--list=yes"}, "the option --list takes no value."},
      {{"--help=me"}, "the option --help takes no value."},
      {{"-r"}, "the option '-r' needs a value."},
      {{"--record"}, "the option --record needs a value."},
      {{"--find"}, "the option --find needs a value."},
      {{"--export"}, "the option --export needs a value."},
      {{"--import"}, "the option --import needs a value."},
      {{"--rec"}, "the option --record needs a value."},
      {{"--record=seven"}, "the record number 'seven' is not a whole number."},
      {{"-r", "7x"}, "the record number '7x' is not a whole number."},
      {{"-r", ""}, "the record number '' is not a whole number."},
      {{"a.usr", "b.usr"}, "only one FILE may be given, and 'b.usr' is a second one."},
      {{"--", "a.usr", "-l"}, "only one FILE may be given, and '-l' is a second one."},
      {{"--export=xml"}, "the export format 'xml' is not csv or json."},
      {{"--export=CSV"}, "the export format 'CSV' is not csv or json."},
      {{"--import=p.csv", "--format=xml"}, "the import format 'xml' is not csv or json."},
      {{"--import=players.txt"},
       "the format of 'players.txt' is not known by its name; give --format=csv or --format=json."},
      {{"--import=players"},
       "the format of 'players' is not known by its name; give --format=csv or --format=json."},
      {{"--list", "--export=csv"}, "--list and --export cannot be used together."},
      {{"--export=csv", "--export=json"}, "--export is given twice; give it once."},
      {{"--export=csv", "--export=csv"}, "--export is given twice; give it once."},
      {{"--import=a.csv", "--import=b.csv"}, "--import is given twice; give it once."},
      {{"-l", "--list"}, "--list is given twice; give it once."},
      {{"--export=json", "--import=p.csv"}, "--export and --import cannot be used together."},
      {{"--format=csv"}, "--format is for --import and --diff; --export names its format itself."},
      {{"--export=csv", "--format=json"},
       "--format is for --import and --diff; --export names its format itself."},
      {{"-r", "2", "-f", "ANN"}, "--record and --find cannot be used together."},
      {{"-r", "2", "--list"},
       "--record is for the editor and --view, and cannot be used with --list."},
      {{"--find=A", "--import=p.csv"},
       "--find is for the editor, --view, --list, --export, --set and --delete, and cannot be "
       "used with --import."},
      {{"--sort=HighScore"}, "--sort is for --list and --export."},
      {{"--top=3", "--import=p.csv"}, "--top is for --list and --export."},
      {{"-l", "--sort=Score"},
       "the column 'Score' to sort by is neither a column of the CSV header (Name, LastPlayed, "
       "HighScore, Cumulative, TimesPlayed, NextQuestion) nor a heading of the list (Record, "
       "Date, High, Plays, Question, Average)."},
      {{"-l", "--top=0"}, "the number for --top, '0', is not a whole number above 0."},
      {{"-l", "--top=ten"}, "the number for --top, 'ten', is not a whole number above 0."},
      {{"-l", "--top"}, "the option --top needs a value."},
      {{"--bom"}, "--bom is for --export=csv."},
      {{"--export=json", "--bom"}, "--bom is for --export=csv."},
      {{"-l", "--bom"}, "--bom is for --export=csv."},
      {{"-b", "--list"},
       "--backup is for the editor, --import, --set and --delete, which write the file."},
      {{"--backup", "--export=csv"},
       "--backup is for the editor, --import, --set and --delete, which write the file."},
      {{"-b", "OLD.BAK"}, "the backup of 'OLD.BAK' would have the file's own name."},
      {{"--find=\xff"}, "the text to find is not valid in the locale's character set."},
      // The options of the jobs beyond the record screen.
      {{"--d=x"}, "the option '--d=x' could mean --delete, --diff or --dry-run."},
      {{"--v"}, "the option '--v' could mean --version, --view or --verbose."},
      {{"--dry-run=yes"}, "the option --dry-run takes no value."},
      {{"--set"}, "the option --set needs a value."},
      {{"--delete"}, "the option --delete needs a value."},
      {{"--set=1"}, "the change '1' is not RECORD:FIELD=VALUE."},
      {{"--set=1:Name"}, "the change '1:Name' is not RECORD:FIELD=VALUE."},
      {{"--dry-run"}, "--dry-run is for --import, --set and --delete."},
      {{"-n", "-l"}, "--dry-run is for --import, --set and --delete."},
      {{"--verbose", "--export=csv"}, "--verbose is for --import, --set and --delete."},
      {{"-v", "--diff=QUIZMAR.BAK"}, "--verbose is for --import, --set and --delete."},
      {{"--view", "--import=p.csv"}, "--view and --import cannot be used together."},
      {{"--view", "--view"}, "--view is given twice; give it once."},
      {{"--set=1:Name=A", "--list"}, "--set and --list cannot be used together."},
      {{"--list", "--delete=1"}, "--list and --delete cannot be used together."},
      {{"--delete=1", "--diff=QUIZMAR.BAK"}, "--delete and --diff cannot be used together."},
      {{"--diff=a.usr", "--diff=b.usr"}, "--diff is given twice; give it once."},
      {{"--played-before=yesterday", "-l"},
       "the date 'yesterday' for --played-before is not a date such as 12/24/93 or 1993-12-24."},
      {{"--played-before=1/1/93"}, "--played-before is for --list, --export, --set and --delete."},
      {{"--view", "--played-before=1/1/93"},
       "--played-before is for --list, --export, --set and --delete."},
      {{"--find=A", "--set=1:Name=B"},
       "--find chooses the records that \"all\" stands for in --set and --delete, and none of "
       "them gives all."},
      {{"--played-before=1/1/93", "--delete=3"},
       "--played-before chooses the records that \"all\" stands for in --set and --delete, and "
       "none of them gives all."},
      {{"--find=A", "--diff=x.usr"},
       "--find is for the editor, --view, --list, --export, --set and --delete, and cannot be "
       "used with --diff."},
      {{"--sort=Name", "--set=all:Name=B"}, "--sort is for --list and --export."},
      {{"--top=1", "--view"}, "--top is for --list and --export."},
      {{"-r", "2", "--diff=a.usr"},
       "--record is for the editor and --view, and cannot be used with --diff."},
      {{"--diff=-"}, "--diff=- reads standard input; give --format=csv or --format=json."},
      {{"--bom", "--diff=a.csv"}, "--bom is for --export=csv."},
      {{"--backup", "--view"},
       "--backup is for the editor, --import, --set and --delete, which write the file."},
      {{"-b", "--diff=QUIZMAR.BAK"},
       "--backup is for the editor, --import, --set and --delete, which write the file."},
  };
  for (const auto& c : cases) {
    // The locale is fixed because one case depends on it: the byte FF never occurs in UTF-8, so
    // "--find=\xff" is a fault there, whatever locale the machine running the tests has.
    ProgramRun run = Run(c.args, {{"LC_ALL", "C.UTF-8"}});
    std::string shown;
    // The arguments joined for the failure message, since the table has far too many cases to find
    // the failing one by its position.
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(run.status, UsageError) << shown;
    // The whole of standard error is compared, so a second sentence, or a run-time error report
    // from an attempt to open the file, fails the case as well.
    EXPECT_EQ(run.err, "usredit: " + c.sentence + "\nTry 'usredit --help'.\n") << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
  // Checked once after all the cases: a faulty command must not create the user file, a backup or
  // an export.
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// No QUIZMAR.USR and no folder "elsewhere" exist. Were the file looked for first, the statuses
// would be 2 and 3, as in the test of the run-time errors; status 1 with this sentence shows that
// the terminal is checked before that. --view needs a terminal just as the editor does.
TEST_F(CommandLine, TheEditorWithoutATerminalStopsBeforeTheFile) {
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"-r", "2"},
                                        {"--find=ANN"},
                                        {"elsewhere/x.usr"},
                                        {"--view"},
                                        {"--view", "-r", "3"}}) {
    ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "usredit: standard input and output must be a terminal.\n");
  }
}

// Fixes the exact text of all three outputs for the same two records. The path holds a folder and
// a space, so it must reach the program as one argument and be used whole.
TEST_F(CommandLine, ListAndExportOfAFileElsewhere) {
  fs::create_directory("games");
  WriteBytes("games/week 1.usr", FileBytes({Ann, Ben}));
  ProgramRun list = Run({"--list", "games/week 1.usr"});
  EXPECT_EQ(list.status, 0) << list.err;
  // Text columns are aligned left and numbers right. Average is worked out from two other columns:
  // ANN has 120 / 3 = 40 and BEN 300 / 5 = 60.
  EXPECT_EQ(list.out,
            "Record  Name  Date    High  Cumulative  Plays  Question  Average\n"
            "     1  ANN   1/1/91    40         120      3        12       40\n"
            "     2  BEN   2/2/92    60         300      5        13       60\n");
  EXPECT_EQ(list.err, "");
  // After "--" the next argument is taken as the file. The output must equal that of the long
  // option, so the table above need not be written twice.
  EXPECT_EQ(Run({"-l", "--", "games/week 1.usr"}).out, list.out);

  ProgramRun csv = Run({"--export=csv", "games/week 1.usr"});
  EXPECT_EQ(csv.status, 0);
  // The export has neither the record number nor the average, which the list adds. Text is quoted,
  // numbers are not, and lines end in CR LF, while the JSON below ends its lines in LF alone.
  EXPECT_EQ(csv.out,
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
            "\"ANN\",\"1/1/91\",40,120,3,12\r\n\"BEN\",\"2/2/92\",60,300,5,13\r\n");
  // Here the option comes after the file name, which must make no difference.
  ProgramRun json = Run({"games/week 1.usr", "--export=json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "[\n"
            "{\"Name\":\"ANN\",\"LastPlayed\":\"1/1/91\",\"HighScore\":40,\"Cumulative\":120,"
            "\"TimesPlayed\":3,\"NextQuestion\":12},\n"
            "{\"Name\":\"BEN\",\"LastPlayed\":\"2/2/92\",\"HighScore\":60,\"Cumulative\":300,"
            "\"TimesPlayed\":5,\"NextQuestion\":13}\n"
            "]\n");
}

// Runs each selection through the list and the CSV export and compares both with one expected
// order, so the two modes cannot drift apart. Numbers and dates sort from the highest down, names
// from A up, and ties stay in file order. --top cuts after the filter and the sort.
TEST_F(CommandLine, ListAndExportSortCutAndFilterTheRecords) {
  // File order: 1 ANN, 2 BEN, 3 SMITH, 4 DEE, 5 ANNA SMITH (ties BEN's high
  // score), 6 CY.
  const TestRecord AnnaSmith{"ANNA SMITH", 2, 60, 5, "3/3/93", 70};
  // ANNA SMITH is made to separate the cases: her 60 ties with BEN, her average of 70 / 2 = 35
  // falls below ANN's 40, and her name matches both "ann" and "smith". The file order differs from
  // the sorted orders, so a sort that does nothing is noticed.
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben, Smith, Dee, AnnaSmith, Cy}));
  const struct {
    // Options without the mode, which the loop adds. --played-before leaves out the day itself and
    // a record with no date: SMITH, last played 1/2/93, is missing for 1/1/93 but present for
    // 1993-01-03, and CY is in neither.
    std::vector<std::string> options;
    std::string shown;  // record numbers and names, in the order shown
  } cases[] = {
      {{}, "1 ANN|2 BEN|3 SMITH|4 DEE|5 ANNA SMITH|6 CY"},
      {{"--sort=HighScore"}, "3 SMITH|4 DEE|2 BEN|5 ANNA SMITH|1 ANN|6 CY"},
      {{"--sort=highscore", "--top=3"}, "3 SMITH|4 DEE|2 BEN"},
      {{"--sort=Cumulative", "--top=1"}, "3 SMITH"},
      {{"--sort=TimesPlayed"}, "4 DEE|3 SMITH|2 BEN|1 ANN|5 ANNA SMITH|6 CY"},
      {{"--sort=Name"}, "1 ANN|5 ANNA SMITH|2 BEN|6 CY|4 DEE|3 SMITH"},
      // Dates newest first; CY's empty date is no date and comes after them.
      {{"--sort=LastPlayed"}, "4 DEE|5 ANNA SMITH|3 SMITH|2 BEN|1 ANN|6 CY"},
      {{"--sort=date", "--top=2"}, "4 DEE|5 ANNA SMITH"},
      {{"--sort=Average"}, "3 SMITH|4 DEE|2 BEN|1 ANN|5 ANNA SMITH|6 CY"},
      {{"--sort=Plays"}, "4 DEE|3 SMITH|2 BEN|1 ANN|5 ANNA SMITH|6 CY"},
      {{"--sort=Record", "--top=2"}, "6 CY|5 ANNA SMITH"},
      {{"--played-before=1/1/93"}, "1 ANN|2 BEN"},
      {{"--played-before=1993-01-03", "--sort=HighScore"}, "3 SMITH|2 BEN|1 ANN"},
      {{"--played-before=1/1/93", "--find=ann"}, "1 ANN"},
      {{"--top=2"}, "1 ANN|2 BEN"},
      {{"--top=99"}, "1 ANN|2 BEN|3 SMITH|4 DEE|5 ANNA SMITH|6 CY"},
      {{"--find=smith"}, "3 SMITH|5 ANNA SMITH"},
      {{"-f", "Ann"}, "1 ANN|5 ANNA SMITH"},
      {{"--find=smith", "--sort=HighScore", "--top=1"}, "3 SMITH"},
      {{"--find=a", "--sort=NextQuestion"}, "1 ANN|5 ANNA SMITH"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& o : c.options) shown += o + " ";
    // The options go after --list but before --export=csv, so every selection is also tried on
    // both sides of its mode.
    std::vector<std::string> list = {"--list"}, csv = {"--export=csv"};
    list.insert(list.end(), c.options.begin(), c.options.end());
    csv.insert(csv.begin(), c.options.begin(), c.options.end());
    ProgramRun listed = Run(list);
    ProgramRun exported = Run(csv);
    // An ASSERT, because the parsing below would only compare empty strings after a failed run and
    // hide the error text.
    ASSERT_EQ(listed.status, 0) << shown << listed.err;
    ASSERT_EQ(exported.status, 0) << shown << exported.err;
    // The list's first two columns; the export's names, without numbers.
    std::string fromList, fromCsv, expectedNames;
    std::istringstream lines(listed.out);
    std::string line;
    // The heading has to be read off first, or it would be taken for a record. The CSV rows below
    // are treated the same way.
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::istringstream cells(line);
      std::string number, name, more;
      cells >> number >> name;
      // Reading by words stops at the space inside a name, giving "5" and "ANNA". The other half
      // is put back by hand; this works because no other name in this file has a space, so a new
      // record with one needs the same care.
      if (name == "ANNA") name += " SMITH";
      fromList += (fromList.empty() ? "" : "|") + number + " " + name;
    }
    std::istringstream rows(exported.out);
    std::getline(rows, line);
    // Takes the text between the first two quotes. In "ANN","1/1/91",40 the second quote is at 4,
    // so substr(1, 3) gives ANN. The CR that getline leaves at the end of the row is never
    // reached.
    while (std::getline(rows, line))
      fromCsv += (fromCsv.empty() ? "" : "|") + line.substr(1, line.find('"', 1) - 1);
    // Strips the numbers from the expected text, as the export has none. For "1 ANN|2 BEN" the
    // first item ends at 5 and gives ANN; the next search starts at 6, finds no bar, and min turns
    // npos into the length 11. Then at becomes 12 and the loop ends.
    for (size_t at = 0; at < c.shown.size();) {
      size_t end = std::min(c.shown.find('|', at), c.shown.size());
      std::string item = c.shown.substr(at, end - at);
      expectedNames += (expectedNames.empty() ? "" : "|") + item.substr(item.find(' ') + 1);
      at = end + 1;
    }
    EXPECT_EQ(fromList, c.shown) << shown;
    EXPECT_EQ(fromCsv, expectedNames) << shown;
  }
  // JSON takes the same selection.
  ProgramRun json = Run({"--export=json", "--sort=HighScore", "--top=1"});
  EXPECT_EQ(json.out,
            "[\n{\"Name\":\"SMITH\",\"LastPlayed\":\"1/2/93\",\"HighScore\":250,\"Cumulative\":"
            "1000,\"TimesPlayed\":7,\"NextQuestion\":17}\n]\n");
  // No record is chosen: a sentence, status 201, no data at all.
  for (const char* mode : {"--list", "--export=csv", "--export=json"}) {
    // The sentence names each filter that was given and repeats the date as it was typed, 1/1/91
    // or 1990-01-01. ANN was last played on 1/1/91 itself, so that case also shows that "before"
    // excludes the day.
    const struct {
      std::vector<std::string> choice;
      std::string sentence;
    } nones[] = {
        {{"--find=ZED"}, "no name in QUIZMAR.USR contains \"ZED\"."},
        {{"--played-before=1/1/91"}, "no record in QUIZMAR.USR was last played before 1/1/91."},
        {{"--find=smith", "--played-before=1990-01-01"},
         "no record in QUIZMAR.USR whose name contains \"smith\" was last played before "
         "1990-01-01."},
    };
    for (const auto& n : nones) {
      std::vector<std::string> args = n.choice;
      args.insert(args.begin(), mode);
      ProgramRun none = Run(args);
      // Status 201 lets a script tell an empty choice from a faulty command, and the empty output
      // means that not even a CSV heading or JSON brackets are written.
      EXPECT_EQ(none.status, 201) << mode << " " << n.choice[0];
      EXPECT_EQ(none.out, "") << mode;
      EXPECT_EQ(none.err, "usredit: " + n.sentence + "\n") << mode;
    }
  }
}

// Lists and exports a read-only file as an ordinary user. Both must succeed, while the import must
// be refused with status 5, and the bytes must stay as they were.
TEST_F(CommandLine, ListOpensTheFileOnlyToReadIt) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
  chmod("QUIZMAR.USR", 0444);
  // Made while the test still has its own rights, so that the import later has good data to read
  // and can fail only over the user file.
  WriteText("in.csv", RunProgram({USREDIT_BINARY, "--export=csv"}, folder.Path()).out);
  auto bytes = ReadBytes("QUIZMAR.USR");
  // As another user, so that the read-only mode counts even for root.
  int status = RunInChild([&] {
    if (!DropToNobody()) return 99;
    ProgramRun list = RunProgram({USREDIT_BINARY, "--list"}, folder.Path());
    ProgramRun csv = RunProgram({USREDIT_BINARY, "--export=csv"}, folder.Path());
    // The import writes, so it needs the file writable as the editor does.
    ProgramRun import = RunProgram({USREDIT_BINARY, "--import=in.csv"}, folder.Path());
    if (list.status != 0 || list.out.find("ANN") == std::string::npos) return 1;
    if (csv.status != 0 || csv.out.find("\"ANN\"") == std::string::npos) return 2;
    return import.status == 5 ? 0 : 3;
  });
  if (status == 99) GTEST_SKIP() << "cannot become another user here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), bytes);
}

TEST_F(CommandLine, ModesThatTouchTheFileStopWithTheRunTimeError) {
  // For these errors the exit status is the number in the report: 002 gives 2, 003 gives 3 and 100
  // gives 100. A missing file and a missing folder are told apart, and an empty file counts as one
  // that ends inside record 1.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string report;
    std::string sentence;
  } cases[] = {
      {{"--list"},
       2,
       "Runtime error 002 at 0001:0010.\r\n",
       "usredit: QUIZMAR.USR was not found in the current folder.\n"},
      {{"--export=csv", "gone/x.usr"},
       3,
       "Runtime error 003 at 0001:0010.\r\n",
       "usredit: the folder gone does not exist, so gone/x.usr cannot be found.\n"},
      {{"--export=json", "empty.usr"},
       100,
       "Runtime error 100 at 0001:0040.\r\n",
       "usredit: empty.usr ended inside record 1: it holds no whole record.\n"},
  };
  WriteText("empty.usr", "");
  for (const auto& c : cases) {
    ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    // Standard output is the data: the report goes with the sentence.
    EXPECT_EQ(run.out, "") << c.args[0];
    // The report comes first and ends in CR LF, the sentence second and ends in LF. The order and
    // both line ends are part of the comparison.
    EXPECT_EQ(run.err, c.report + c.sentence) << c.args[0];
  }
}

TEST_F(CommandLine, AFailedExportToAFileLeavesTheFileEmpty) {
  // As the shell does it: the data file exists before the program starts.
  ProgramRun run =
      RunProgram({"/bin/sh", "-c", std::string(USREDIT_BINARY) + " --export=csv > players.csv"},
                 folder.Path());
  // The shell ends with the status of the last command it ran, so this is the program's own 2 for
  // a missing QUIZMAR.USR.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadBytes("players.csv"), std::vector<unsigned char>{});
  EXPECT_EQ(run.err.rfind("Runtime error 002 at ", 0), 0u) << run.err;
}

// Tries each mode that writes to standard output with a pipe nobody reads and with no open output
// at all. --help and --version are included, since a failed write there must not pass for success
// either.
TEST_F(CommandLine, AClosedStandardOutputEndsWith203AndOneSentence) {
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  const std::vector<std::string> modes[] = {
      {"--list"}, {"--export=csv"}, {"--export=json"}, {"--help"}, {"--version"}};
  for (OutputEnd end : {OutputEnd::ReaderGone, OutputEnd::Closed}) {
    // memcheck's own descriptors take the place of a closed one.
    if (end == OutputEnd::Closed && UnderValgrind()) continue;
    for (const auto& args : modes) {
      // Built by hand because the fixture's Run has no parameter for the state of the output.
      std::vector<std::string> argv = {USREDIT_BINARY};
      argv.insert(argv.end(), args.begin(), args.end());
      ProgramRun run = RunProgram(argv, folder.Path(), {{"LC_ALL", "C"}}, end);
      // The system's own words for the two errors. LC_ALL=C in the run above keeps them in
      // English, so that they can be compared exactly.
      const char* why = end == OutputEnd::ReaderGone ? "Broken pipe" : "Bad file descriptor";
      EXPECT_EQ(run.status, 203) << args[0] << " " << why;
      EXPECT_EQ(run.err, std::string("usredit: could not write to standard output: ") + why + ".\n")
          << args[0];
    }
  }
}

// An environment that says UTF-8 with no locale of that name here (macOS
// Terminal's bare LC_CTYPE=UTF-8 over SSH) still has its text read and
// written as UTF-8: the text to find beyond ASCII, and the listing.
TEST_F(CommandLine, TheEnvironmentSayingUtf8IsEnoughForTheTextToFindAndTheListing) {
  // Byte 90 is the capital E with acute in code page 437, the character set of the file. Finding
  // it with a small e with acute needs both a conversion from UTF-8 and case folding beyond ASCII.
  WriteBytes("QUIZMAR.USR", FileBytes({{.name = "CAF\x90", .timesPlayed = 1}, Ann}));
  ProgramRun run =
      Run({"--list", "--find=caf\u00e9"}, {{"LC_ALL", ""}, {"LANG", ""}, {"LC_CTYPE", "UTF-8"}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("CAF\u00c9 "), std::string::npos) << run.out;
  // ANN must be absent: otherwise a search text that was misread and then ignored would list
  // everybody and still pass the check before this one.
  EXPECT_EQ(run.out.find("ANN"), std::string::npos) << run.out;
}

TEST_F(CommandLine, ListShowsNoControlCodeWhateverTheNamesHold) {
  // Holds terminal sequences, line ends, a tab, a backspace, DEL and a C1 code. The literal is
  // split after \x9b because a hex escape takes in every hex digit that follows, and would swallow
  // the "31".
  std::string nasty =
      "\x1b]0;owned\x07\x1b[2J\r\n\t\x08\x7f\x9b"
      "31m";
  // dateLength is set by hand to 8, more than the six bytes written in the date's literal, so the
  // date field is as irregular as the name.
  WriteBytes("QUIZMAR.USR", FileBytes({{.name = nasty,
                                        .timesPlayed = 1,
                                        .highScore = 2,
                                        .nextQuestion = 3,
                                        .date = "\x1b[5m\x00\x0c",
                                        .cumulative = 4,
                                        .dateLength = 8},
                                       Ann}));
  // Both locales are tried because the characters that can stand in for a control code differ
  // between them; the rule that none gets through does not.
  for (const char* locale : {"C.UTF-8", "C"}) {
    ProgramRun run = Run({"--list"}, {{"LC_ALL", locale}});
    ASSERT_EQ(run.status, 0) << locale << run.err;
    int lines = 0;
    for (size_t i = 0; i < run.out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(run.out[i]);
      if (c == '\n') {
        ++lines;
        continue;
      }
      // A line feed was dealt with above, so whatever is left below 32, a tab or CR included, is a
      // control code that got through, as is 127.
      EXPECT_FALSE(c < 32 || c == 127) << locale << ": byte " << int(c) << " at " << i;
      // A C1 control in UTF-8 is C2 80 to C2 9F.
      if (c == 0xC2 && i + 1 < run.out.size()) {
        EXPECT_GE(static_cast<unsigned char>(run.out[i + 1]), 0xA0) << locale << " at " << i;
      }
    }
    // The heading and two records. The CR and LF inside the first name would make more lines if
    // they were written as they are.
    EXPECT_EQ(lines, 3) << locale;
  }
  ProgramRun utf8 = Run({"--list"}, {{"LC_ALL", "C.UTF-8"}});
  // Each control byte appears as its code page 437 picture: 1B as a left arrow, 07 as a bullet, 0D
  // as a note, 7F as a house and 9B as a cent sign. The printable text between them is unchanged,
  // so nothing is silently dropped.
  EXPECT_NE(utf8.out.find("\u2190]0;owned\u2022\u2190[2J\u266a\u25d9\u25cb\u25d8\u2302\u00a231m"),
            std::string::npos)
      << utf8.out;
}

}  // namespace

// Export then import on real files: the records come back byte for byte,
// a bad import changes nothing and names each bad record, and --backup
// keeps the old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "support/players.h"
#include "support/process_usage.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The exit status these tests expect when the import itself is refused, whether its content is at
// fault or it cannot be read. Other failures have their own: 200 for a missing --format with
// --import=-, 2, 3 or 5 when the user file is the obstacle, and 255 after a signal.
constexpr int ImportRefused = 202;

// What the user file holds before an import.
const TestRecord Old{"OLD", 1, 2, 3, "X", 4};
// Keep, Me and Old are short records that fit every field, so a test can tell by name alone
// whether the old table or the imported one is in the file.
const TestRecord Keep{"KEEP", 1, 2, 3, "X", 4};
const TestRecord Me{"ME", 5, 6, 7, "Y", 8};

// Runs the program directly, without a shell, with its path put in front as the first argument.
// The working directory is looked up at each call, so relative names such as QUIZMAR.USR mean the
// files the test has just written there.
ProgramRun Usredit(std::vector<std::string> args) {
  args.insert(args.begin(), USREDIT_BINARY);
  return RunProgram(args, fs::current_path());
}

// A run that ended with status 0; if not, its status and what it said.
::testing::AssertionResult Succeeded(const ProgramRun& run) {
  if (run.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "status " << run.status << ": " << run.err;
}

// A round trip through each format, with the table written back over the file it came from. The
// program's sentences, the record bytes and a second export are all checked, so a loss in either
// direction shows up.
TEST(Import, ExportThenImportGivesBackEverySignificantByte) {
  for (const char* format : {"csv", "json"}) {
    TempFolder folder;
    auto original = FileBytes(ExtremePlayers());
    // Seven bytes are too few for a record of 45, so they belong to none. The import is expected
    // to drop them and say so, which is why the size checked below is exactly 500 * 45 = 22500.
    original.insert(original.end(), {1, 2, 3, 4, 5, 6, 7});  // bytes after the last record
    WriteBytes("QUIZMAR.USR", original);

    ProgramRun exported = Usredit({std::string("--export=") + format});
    ASSERT_TRUE(Succeeded(exported));
    std::string file = std::string("players.") + format;
    WriteText(file, exported.out);
    ProgramRun imported = Usredit({"--import=" + file});
    ASSERT_TRUE(Succeeded(imported));
    EXPECT_EQ(imported.err,
              "usredit: dropped the 7 bytes after the last whole record of QUIZMAR.USR.\n"
              "usredit: wrote 500 records to QUIZMAR.USR.\n")
        << format;

    auto written = ReadBytes("QUIZMAR.USR");
    ASSERT_EQ(written.size(), 500u * 45) << format;
    // The comparison goes through DescribeRecords because the raw bytes may differ where a length
    // byte was out of range; the two checks after it look at those bytes directly.
    EXPECT_EQ(DescribeRecords(written), DescribeRecords(original)) << format;
    // Length bytes above the capacity come back as the capacity, as a
    // write-back writes them.
    EXPECT_EQ(written[0], 25);
    // Offset 32 is the length byte of LastPlayed: the name takes 1 + 25 bytes, and three numbers
    // take the next 6. The date's 1 + 8 bytes and the 4 of Cumulative then complete the 45.
    EXPECT_EQ(written[32], 8);
    // And the export of what was written is the export of what was there.
    EXPECT_EQ(Usredit({std::string("--export=") + format}).out, exported.out) << format;
  }
}

TEST(Import, ACsvExportWithAByteOrderMarkImportsBack) {
  TempFolder folder;
  // The hex escape ends at the L, which is no hex digit. A name whose next letter was A to F would
  // be swallowed into the escape and need its string literal split.
  const TestRecord Muller{"M\x9aLLER", 1, 2, 3, "1/1/91", 4};  // 0x9A: Ü
  WriteBytes("QUIZMAR.USR", FileBytes({Muller, Ann}));
  ProgramRun plain = Usredit({"--export=csv"});
  ProgramRun marked = Usredit({"--export=csv", "--bom"});
  ASSERT_TRUE(Succeeded(marked));
  // The mark is the three UTF-8 bytes EF BB BF, put before an otherwise unchanged export.
  EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
  WriteText("marked.csv", marked.out);
  // Another player's record replaces the table first, so an import that did nothing could not pass
  // the comparison that follows.
  WriteBytes("QUIZMAR.USR", FileBytes({Ben}));
  ASSERT_TRUE(Succeeded(Usredit({"--import=marked.csv"})));
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Muller, Ann}));
}

TEST(Import, TheImportFilesOrderIsTheRecordsOrder) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Old}));
  WriteText("new.data",
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
            "\"ZED\",\"\",1,2,3,4\r\n\"AL\",\"1/1/91\",5,6,7,8\r\n");
  ProgramRun run = Usredit({"--import=new.data", "--format=csv"});
  ASSERT_TRUE(Succeeded(run));
  EXPECT_EQ(run.err, "usredit: wrote 2 records to QUIZMAR.USR.\n");
  // DescribeRecords joins the fields in another order than the CSV does: Name, TimesPlayed,
  // HighScore, NextQuestion, LastPlayed, Cumulative. So \"AL\",\"1/1/91\",5,6,7,8 is described as
  // AL|7|5|8|1/1/91|6, and an empty date leaves nothing between its bars.
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")),
            (std::vector<std::string>{"ZED|3|1|4||2", "AL|7|5|8|1/1/91|6"}));
}

// Each case is one unusable import with every fault sentence it should give, in order. Standard
// error is compared whole, so an additional message fails the test just as a missing one does.
TEST(Import, ABadImportChangesNothingAndNamesEachBadRecord) {
  const std::string header = "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n";
  const std::string good = "\"GOOD\",\"\",1,2,3,4\n";
  std::string many = header;
  // One row more than the 500 that fit. Each row is good by itself, so the count is the only fault
  // to report.
  for (int i = 0; i < 501; ++i) many += good;
  const struct {
    std::string file;
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {"long.csv",
       header + good + "\"" + std::string(26, 'N') + "\",\"\",1,2,3,4\n",
       {"line 3: Name has 26 characters; at most 25 fit."}},
      {"date.csv",
       header + good + good + "\"A\",\"01/01/1991\",1,2,3,4\n",
       {"line 4: LastPlayed has 10 characters; at most 8 fit."}},
      {"glyph.csv",
       header + "\"\u00c5SA \u0141\",\"\",1,2,3,4\n",
       {"line 2: Name holds \"\u0141\" (U+0141), which code page 437 does not have."}},
      {"range.csv",
       header + "\"A\",\"\",1,2147483648,3,40000\n",
       {"line 2: Cumulative 2147483648 is outside -2147483648 to 2147483647.",
        "line 2: NextQuestion 40000 is outside -32768 to 32767."}},
      {"number.csv",
       header + good + "\"A\",\"\",ten,2,3,4\n",
       {"line 3: HighScore \"ten\" is not a whole number."}},
      {"fields.csv", header + "\"A\",\"\",1,2,3\n", {"line 2: it has 5 fields; a record has 6."}},
      {"many.csv", many, {"it holds 501 records; at most 500 fit in the file."}},
      {"none.json", "[]", {"it holds no record; at least 1 is needed."}},
      {"type.json",
       R"([{"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4},)"
       R"( {"Name":"B","LastPlayed":"","HighScore":"1","Cumulative":2,"TimesPlayed":3}])",
       {"index 1: it has no NextQuestion."}},
      {"broken.json",
       "[{",
       {"it is not valid JSON: parse error at line 1, column 3: "
        "syntax error while parsing object key - unexpected end of input; "
        "expected string literal."}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    auto before = FileBytes({Keep, Me});
    WriteBytes("QUIZMAR.USR", before);
    WriteText(c.file, c.text);
    // The -b asks for a backup on purpose: a refused import must not get as far as making one,
    // which the check for QUIZMAR.BAK below confirms.
    ProgramRun run = Usredit({"-b", "--import=" + c.file});
    EXPECT_EQ(run.status, ImportRefused) << c.file;
    std::string expected;
    // Each fault sentence carries the program's name and the import's file name in front; the
    // closing sentence about the user file comes once, after all of them.
    for (const auto& f : c.faults) expected += "usredit: " + c.file + ": " + f + "\n";
    expected += "usredit: nothing was written to QUIZMAR.USR.\n";
    EXPECT_EQ(run.err, expected) << c.file;
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before) << c.file;
    EXPECT_FALSE(fs::exists("QUIZMAR.BAK")) << c.file;
  }
}

TEST(Import, AnImportFileThatCannotBeReadChangesNothing) {
  TempFolder folder;
  auto before = FileBytes({Keep});
  WriteBytes("QUIZMAR.USR", before);
  // On Linux a folder can be opened for reading and fails only when it is read, while a missing
  // file fails at the open. The two may therefore be worded differently, and only what they share
  // is checked.
  fs::create_directory("folder.csv");
  for (const char* path : {"missing.csv", "folder.csv"}) {
    ProgramRun run = Usredit({std::string("--import=") + path});
    EXPECT_EQ(run.status, ImportRefused);
    // rfind with position 0 can match only at the start of the text, so this tests how the message
    // begins; the path is then looked for anywhere in it.
    EXPECT_EQ(run.err.rfind(std::string("usredit: could not "), 0), 0u) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  }
}

// A reader that took an empty pipe for the end of the input would see no records here, because the
// writer sleeps 0.3 seconds before it sends any.
TEST(Import, AnImportFromASlowPipeIsReadToItsEnd) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Keep}));
  ProgramRun exported = Usredit({"--export=json"});
  ASSERT_TRUE(Succeeded(exported));
  WriteText("in.json", exported.out);
  // The table now differs from the exported one, so finding Keep in it afterwards proves that the
  // import replaced it. In the pipeline that follows, the shell's status is that of the last
  // command, the import, so Succeeded judges the right program.
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  // The pipe is empty when the import first reads it, as with jq ... |.
  ProgramRun run = RunProgram({"/bin/sh", "-c",
                               std::string("(sleep 0.3; cat in.json) | ") + USREDIT_BINARY +
                                   " --import=/dev/stdin --format=json"},
                              fs::current_path());
  EXPECT_TRUE(Succeeded(run));
  EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Keep}));
}

TEST(Import, ADashReadsStandardInputInTheFormatGiven) {
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Keep}));
  ProgramRun exported = Usredit({"--export=csv"});
  ASSERT_TRUE(Succeeded(exported));
  WriteText("in.csv", exported.out);
  WriteText("bad.csv", "Name\n");
  WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
  const std::string usredit = USREDIT_BINARY;
  // Standard input comes once as a redirected file and once as a pipe, and both must work alike.
  // In a fault sentence the words \"standard input\" take the place of the file name. With no name
  // there is no ending to tell the format from, so leaving out --format ends with 200 and not with
  // ImportRefused.
  const struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {usredit + " --import=- --format=csv < in.csv", 0,
       "usredit: wrote 1 record to QUIZMAR.USR.\n"},
      {"cat in.csv | " + usredit + " --import=- --format=csv", 0,
       "usredit: wrote 1 record to QUIZMAR.USR.\n"},
      {usredit + " --import=- --format=csv < bad.csv", ImportRefused,
       "usredit: standard input: line 1: the header row must name the six fields Name, "
       "LastPlayed, HighScore, Cumulative, TimesPlayed and NextQuestion, once each.\n"
       "usredit: nothing was written to QUIZMAR.USR.\n"},
      {usredit + " --import=- < in.csv", 200,
       "usredit: --import=- reads standard input; give --format=csv or --format=json.\n"
       "Try 'usredit --help'.\n"},
  };
  for (const auto& c : cases) {
    // Written afresh for each case, since a case that succeeds leaves Keep in the file and the
    // next one would start from that.
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    ProgramRun run = RunProgram({"/bin/sh", "-c", c.command}, fs::current_path());
    EXPECT_EQ(run.status, c.status) << c.command;
    EXPECT_EQ(run.err, c.err) << c.command;
    EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")),
              DescribeRecords(c.status == 0 ? std::vector<TestRecord>{Keep}
                                            : std::vector<TestRecord>{Ann, Ben}))
        << c.command;
  }
}

// A user file that is absent, or has no whole record or too many, does not stop an import: the
// table is made anew, and the sentence says what was replaced. Every case runs with and without
// --backup, because only a file that was there can be kept.
TEST(Import, RebuildsAFileTheEditorCannotLoad) {
  // The sizes lie just outside what the editor takes: 44 bytes is one short of a record, and 501
  // records make 501 * 45 = 22545 bytes, one record more than fits.
  const struct {
    const char* what;
    std::optional<std::vector<unsigned char>> damaged;  // none: no file at all
    std::string said;
  } cases[] = {
      {"missing", std::nullopt,
       "usredit: QUIZMAR.USR was not there; wrote a new one with 2 records.\n"},
      {"empty", std::vector<unsigned char>{},
       "usredit: replaced QUIZMAR.USR, which held no whole record (0 bytes), with 2 records.\n"},
      {"44 bytes", std::vector<unsigned char>(44, 'x'),
       "usredit: replaced QUIZMAR.USR, which held no whole record (44 bytes), with 2 records.\n"},
      {"501 records", FileBytes(std::vector<TestRecord>(501, Old)),
       "usredit: replaced QUIZMAR.USR, which held more than 500 records (22545 bytes), with 2 "
       "records.\n"},
  };
  for (bool backup : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (backup ? " with --backup" : ""));
      TempFolder folder;
      WriteText("in.csv",
                "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
                "\"ANN\",\"1/1/91\",40,120,3,12\r\n\"BEN\",\"2/2/92\",60,300,5,13\r\n");
      if (c.damaged) {
        WriteBytes("QUIZMAR.USR", *c.damaged);
        // A mode that a new file would not get under the umask used below, so the check can tell a
        // kept mode from a fresh one.
        chmod("QUIZMAR.USR", 0604);
      }
      // The umask is set in the shell, which hands it on to the program and leaves the test
      // process as it was. A new file asked for with mode 0666 then gets 0666 & ~027 = 0640.
      std::string command = std::string("umask 027; ") + USREDIT_BINARY +
                            (backup ? " --backup" : "") + " --import=in.csv";
      ProgramRun run = RunProgram({"/bin/sh", "-c", command}, fs::current_path());
      EXPECT_EQ(run.status, 0) << run.err;
      std::string said = c.said;
      // The sentence about the backup comes before the one about the replacement. With no old file
      // there is nothing to keep, so --backup then adds no sentence and makes no QUIZMAR.BAK.
      if (backup && c.damaged) said = "usredit: kept the damaged file as QUIZMAR.BAK.\n" + said;
      EXPECT_EQ(run.err, said);
      EXPECT_EQ(DescribeRecords(ReadBytes("QUIZMAR.USR")), DescribeRecords({Ann, Ben}));
      // A new file as any program makes one; a replaced one keeps its mode.
      EXPECT_EQ(static_cast<int>(fs::status("QUIZMAR.USR").permissions()), c.damaged ? 0604 : 0640);
      if (backup && c.damaged) {
        EXPECT_EQ(ReadBytes("QUIZMAR.BAK"), *c.damaged);
        EXPECT_TRUE(StrayFiles(".", {"QUIZMAR.BAK", "QUIZMAR.USR", "in.csv"}).empty());
      } else {
        EXPECT_TRUE(StrayFiles(".", {"QUIZMAR.USR", "in.csv"}).empty());
      }
    }
  }
  // One record is said as one.
  TempFolder folder;
  WriteText("in.csv",
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n\"A\",\"\",1,2,3,4\n");
  ProgramRun run = RunProgram({USREDIT_BINARY, "--import=in.csv"}, fs::current_path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "usredit: QUIZMAR.USR was not there; wrote a new one with 1 record.\n");
}

// The import is good in each case and the path of the user file is the obstacle. The program then
// ends with a \"Runtime error\" on standard output and a status of its own, not with
// ImportRefused.
TEST(Import, DoesNotRebuildWhatIsNotAMissingOrDamagedFile) {
  TempFolder folder;
  WriteText("in.csv",
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n\"A\",\"\",1,2,3,4\n");
  // A folder that does not exist is not made; a link to nothing is not
  // written through; a folder under the name is not replaced.
  fs::create_symlink("nowhere.usr", "link.usr");
  fs::create_directory("folder.usr");
  const struct {
    std::string file;
    int status;
  } cases[] = {{"gone/QUIZMAR.USR", 3}, {"link.usr", 2}, {"folder.usr", 5}};
  for (const auto& c : cases) {
    ProgramRun run = Usredit({"--import=in.csv", c.file});
    EXPECT_EQ(run.status, c.status) << c.file << ": " << run.err;
    EXPECT_EQ(run.out.rfind("Runtime error", 0), 0u) << c.file;
  }
  // A failed run must also leave nothing new: neither the folder nor the link's target has
  // appeared, and the last check finds no leftover file beside the three that were put there.
  EXPECT_FALSE(fs::exists("gone"));
  EXPECT_FALSE(fs::exists("nowhere.usr"));
  EXPECT_TRUE(fs::is_directory("folder.usr"));
  EXPECT_TRUE(StrayFiles(".", {"folder.usr", "in.csv", "link.usr"}).empty());
}

// The write-back is slowed with strace so that SIGTERM arrives in the middle of it. Either outcome
// is allowed, the old table or the new one, but it must be whole and no working file may remain.
TEST(Import, ASignalDuringTheWriteBackEndsItWith255AndLeavesOneWholeFile) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempFolder folder;
  const std::vector<TestRecord> old(50, Old);
  WriteBytes("QUIZMAR.USR", FileBytes(old));
  const auto before = ReadBytes("QUIZMAR.USR");
  ASSERT_TRUE(Succeeded(Usredit({"--export=csv"})));
  ProgramRun exported = Usredit({"--export=csv"});
  std::string csv = exported.out;
  // Each OLD becomes a NEW of the same length. The position is not moved on after a replacement;
  // the search still advances because NEW does not contain OLD.
  for (size_t at = 0; (at = csv.find("OLD", at)) != std::string::npos;) csv.replace(at, 3, "NEW");
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // fork.
  std::ofstream("new.csv") << csv;

  pid_t tracer = fork();
  if (tracer == 0) {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // LeakSanitizer cannot work traced
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // Every flush takes a second, so the signal finds the write-back running.
    execl(strace, strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
          "inject=fsync:delay_enter=1000000", USREDIT_BINARY, "--import=new.csv", nullptr);
    // Reached only if strace could not be started. _exit leaves without running the exit handlers
    // or flushing the buffers that the child copied from the test process.
    _exit(127);
  }
  // Names in the folder beyond the two that belong there. The first such name is the sign that the
  // write-back has begun, and an empty list at the end shows that it cleaned up.
  auto others = [&] { return StrayFiles(folder.Path(), {"QUIZMAR.USR", "new.csv"}); };
  // At most 500 looks, 10 ms apart, so about five seconds before the test gives up.
  for (int i = 0; i < 500 && others().empty(); ++i) usleep(10000);
  ASSERT_FALSE(others().empty()) << "the write-back never began";
  // strace's own probes are gone once the write-back has begun.
  pid_t editor = FirstChildOf(tracer);
  ASSERT_GT(editor, 0);
  // The signal goes to the program and not to strace, which must live on to pass the result back:
  // strace ends with the status of the program it ran, so the 255 read below is the program's own.
  kill(editor, SIGTERM);
  int status = 0;
  waitpid(tracer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  const auto now = ReadBytes("QUIZMAR.USR");
  // Looking at the first record is enough to recognise the new table; the size check after it
  // holds for both outcomes, as each has 50 records, 2250 bytes.
  EXPECT_TRUE(now == before || DescribeRecords(now)[0].rfind("NEW", 0) == 0)
      << DescribeRecords(now)[0];
  EXPECT_EQ(now.size(), before.size());
  EXPECT_TRUE(others().empty());
}

// A stop while the import waits on an empty pipe: the signal is sent and
// the input then ends. strace holds the read at its entry until both have
// happened, so the read finds the input's end with the signal pending and
// returns it before the handler runs, which is what a stop that races the
// input's end does in most runs.
TEST(Import, AStopWhileStandardInputWaitsEndsAsAStopWhenTheInputThenEnds) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Keep, Me}));
  const auto before = ReadBytes("QUIZMAR.USR");
  // A full path, because the same string is also given to strace's -P as the file whose reads are
  // to be traced.
  const std::string fifo = (fs::current_path() / "in.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The test's own end keeps a writer, so the import waits; closing it ends
  // the input.
  int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  pid_t tracer = fork();
  if (tracer == 0) {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // LeakSanitizer cannot work traced
    // This open returns at once because the descriptor opened before the fork counts as a writer.
    int in = open(fifo.c_str(), O_RDONLY);
    int out = open("out.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open("err.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Only the reads of the pipe are traced, each held for two seconds.
    execl(strace, strace, "-f", "-qq", "-o", "/dev/null", "-P", fifo.c_str(), "-e", "trace=read",
          "-e", "inject=read:delay_enter=2000000", USREDIT_BINARY, "--import=-", "--format=csv",
          nullptr);
    _exit(127);
  }
  // The import is held at its read of standard input once the kernel shows
  // it in read(0, ...). strace forks probes of its own before it starts the
  // import, so each look takes whichever child is reading.
  pid_t editor = -1;
  // Notes whichever child is now reading descriptor 0, then asks again about that one, so a child
  // that has moved on in between does not count. While none has been found editor stays -1, and
  // the second question is skipped.
  auto inRead = [&] {
    for (pid_t child : ChildrenOf(tracer))
      if (InReadOf(child, STDIN_FILENO)) editor = child;
    return editor > 0 && InReadOf(editor, STDIN_FILENO);
  };
  // Up to 3000 looks, 10 ms apart, about 30 seconds, since strace's own start comes first.
  for (int i = 0; i < 3000 && !inRead(); ++i) usleep(10000);
  // Where each of strace's children stands, and what strace said.
  auto where = [&] {
    std::string shown;
    for (pid_t child : ChildrenOf(tracer)) {
      // The first line of a file under /proc for this child; the text stays empty if the child has
      // ended meanwhile.
      auto line = [&](const char* what) {
        std::string text;
        std::getline(std::ifstream("/proc/" + std::to_string(child) + "/" + what), text);
        return std::string(what) + ": " + text;
      };
      shown +=
          "child " + std::to_string(child) + ", " + line("syscall") + ", " + line("wchan") + "; ";
    }
    std::vector<unsigned char> err = ReadBytes("err.log");
    return shown + "strace said: " + std::string(err.begin(), err.end());
  };
  ASSERT_TRUE(inRead()) << "the import never read its standard input; " << where();
  // The signal goes first and the end of the input second, both within the two seconds for which
  // strace holds the read. The other order could let the import see a plain end of input before
  // any signal was pending.
  kill(editor, SIGTERM);
  close(writer);

  int status = 0;
  waitpid(tracer, &status, 0);
  auto text = [](const char* file) {
    std::vector<unsigned char> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
  };
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255) << text("err.log");
  // An input cut short would otherwise be refused with a sentence, so an empty log shows that the
  // run was treated as stopped and not as a bad import.
  EXPECT_EQ(text("err.log"), "");
  EXPECT_EQ(text("out.log"), "");  // a file: no "^C"
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
  EXPECT_TRUE(StrayFiles(folder.Path(), {"QUIZMAR.USR", "in.fifo", "out.log", "err.log"}).empty());
}

// Counts the writes in a strace log. A table of 50 records must go out as a single write of 50 *
// 45 = 2250 bytes; one write per record would give fifty entries of 45 instead.
TEST(Import, TheImportedTableGoesOutInOneWrite) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes(std::vector<TestRecord>(50, Old)));
  ProgramRun exported = Usredit({"--export=csv"});
  ASSERT_TRUE(Succeeded(exported));
  std::ofstream("new.csv") << exported.out;
  // The log lies beside the temporary folder, not in it, so it has to be removed by hand at the
  // end of the test.
  std::string log = folder.Path().string() + ".trace";
  ProgramRun run = RunProgram({strace, "-f", "-qq", "-s", "0", "-e", "trace=write", "-o", log,
                               USREDIT_BINARY, "--import=new.csv"},
                              fs::current_path(), {{"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_TRUE(Succeeded(run)) << run.err;
  // The writes to files, not to standard output or error.
  std::vector<long> writes;
  std::ifstream in(log);
  // Takes the descriptor and the result from a line such as write(5, \"\"..., 2250) = 2250. The
  // result is used, not the size asked for, so a short or failed write would show.
  std::regex call(R"(write\((\d+), .*\)\s+=\s+(-?\d+))");
  std::smatch m;
  // Searching instead of matching the whole line lets the process number that strace -f puts in
  // front pass. Descriptors 0 to 2 are left out, or the program's closing sentence would count as
  // a write.
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, call) && std::stoi(m[1]) > 2) writes.push_back(std::stol(m[2]));
  EXPECT_EQ(writes, std::vector<long>{50 * 45});
  fs::remove(log);
}

// The backup takes the user file's name with the ending .BAK, in the same folder, and holds the
// bytes and the mode from before the import. An older backup under that name gives way.
TEST(Import, BackupKeepsTheOldBytesAndReplacesAnOlderBackup) {
  TempFolder folder;
  fs::create_directory("games");
  auto old = FileBytes({Old});
  old.push_back(9);  // the backup keeps even the bytes after the last record
  WriteBytes("games/players.usr", old);
  WriteText("games/players.BAK", "an older backup");
  // The backup must come out with this mode too, which is checked below, so a copy made with
  // default permissions would not do.
  chmod("games/players.usr", 0640);
  WriteText(
      "new.json",
      R"([{"Name":"NEW","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4}])");

  ProgramRun run = Usredit({"--backup", "--import=new.json", "games/players.usr"});
  ASSERT_TRUE(Succeeded(run));
  EXPECT_EQ(run.err,
            "usredit: kept the old file as games/players.BAK.\n"
            "usredit: dropped the 1 byte after the last whole record of games/players.usr.\n"
            "usredit: wrote 1 record to games/players.usr.\n");
  EXPECT_EQ(ReadBytes("games/players.BAK"), old);
  EXPECT_EQ(fs::status("games/players.BAK").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(DescribeRecords(ReadBytes("games/players.usr")),
            std::vector<std::string>{"NEW|3|1|4||2"});

  // A link put where the backup goes is replaced, not written through.
  WriteText("precious", "not to be touched");
  fs::remove("games/players.BAK");
  // The link's target is resolved from the folder the link is in, so ../precious means the file
  // just written next to games.
  fs::create_symlink("../precious", "games/players.BAK");
  ASSERT_TRUE(Succeeded(Usredit({"-b", "--import=new.json", "games/players.usr"})));
  EXPECT_FALSE(fs::is_symlink("games/players.BAK"));
  // The backup holds NEW because the file replaced this time was the result of the first import.
  EXPECT_EQ(DescribeRecords(ReadBytes("games/players.BAK")),
            std::vector<std::string>{"NEW|3|1|4||2"});
  // The link's target keeps its 17 bytes, which shows that the backup was put in place of the link
  // and not written to the file behind it.
  EXPECT_EQ(ReadBytes("precious"),
            std::vector<unsigned char>({'n', 'o', 't', ' ', 't', 'o', ' ', 'b', 'e', ' ', 't', 'o',
                                        'u', 'c', 'h', 'e', 'd'}));
  // No hidden file is left behind.
  EXPECT_TRUE(StrayFiles("games", {"players.BAK", "players.usr"}).empty());
}

}  // namespace

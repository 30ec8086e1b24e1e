// What the real usredit says about outside input it cannot take: every byte
// of an import file or a file name that a terminal could act on reaches
// standard error as a visible escape, and nothing in the import (its size,
// its depth, its number of faults) makes the messages unbounded or the
// program crash.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/child_process.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int ImportRefused = 202;
const std::string Header = "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n";

ProgramRun Usredit(std::vector<std::string> args) {
  args.insert(args.begin(), USREDIT_BINARY);
  return RunProgram(args, fs::current_path(), {{"LC_ALL", "C.UTF-8"}});
}

// Where the text holds a byte a terminal acts on (other than the line ends
// of the program's own lines), or a C1 control as UTF-8; npos if none.
size_t RawControlAt(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if ((c < 32 && c != '\n') || c == 127) return i;
    if (c >= 0x80 && c <= 0x9F && (i == 0 || static_cast<unsigned char>(text[i - 1]) != 0xC2))
      continue;  // a continuation byte
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      return i;
  }
  return std::string::npos;
}

TEST(ImportSafety, ControlBytesFromOutsideReachStandardErrorAsEscapes) {
  const std::string nasty = "\x1b]0;owned\x07\x1b[2J";
  const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J";
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", FileBytes({Ann}));
  WriteText("number.csv", Header + "\"A\",\"\"," + nasty + ",2,3,4\n");
  // In JSON the controls are escaped; the key they give holds them raw.
  WriteText(
      "key.json",
      "[{\"\\u001b]0;owned\\u0007\\u001b[2J\":1,\"Name\":\"A\",\"LastPlayed\":\"\",\"HighScore\":1,"
      "\"Cumulative\":2,\"TimesPlayed\":3,\"NextQuestion\":4}]");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;  // a part of standard error
  } cases[] = {
      {{"--import=number.csv"},
       ImportRefused,
       "HighScore \"" + shown + "\" is not a whole number."},
      {{"--import=key.json"}, ImportRefused, "\"" + shown + "\" is not one of the six fields."},
      {{"--import=" + nasty + ".csv"}, ImportRefused, "could not open " + shown + ".csv"},
      {{"--list", nasty + ".usr"}, 2, shown + ".usr"},
      {{"--import=number.csv",
        "--\x9b"
        "2J"},
       200,
       "'--\\x9b2J'"},
      {{"--find=\xc2\x9b"
        "2J",
        "--list"},
       201,
       "contains \"\\u009b2J\"."},
  };
  for (const auto& c : cases) {
    ProgramRun run = Usredit(c.args);
    EXPECT_EQ(run.status, c.status) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(RawControlAt(run.err), std::string::npos) << run.err;
  }
}

TEST(ImportSafety, ALinkTargetsNameInTheBackupSentenceIsShownSafely) {
  TempFolder folder;
  const std::string target = "\x1b]0;t\x07.usr";
  WriteBytes(target, FileBytes({Ann}));
  fs::create_symlink(target, "QUIZMAR.USR");
  ProgramRun exported = Usredit({"--export=csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  WriteText("in.csv", exported.out);
  ProgramRun run = Usredit({"--backup", "--import=in.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("/\\x1b]0;t\\x07.BAK.\n"), std::string::npos) << run.err;
  EXPECT_EQ(RawControlAt(run.err), std::string::npos) << run.err;
}

TEST(ImportSafety, HugeDeepOrHostileImportsGiveAShortRefusalQuickly) {
  const std::string object =
      R"({"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4})";
  std::string manyRows = Header, manyValues = "[";
  for (int i = 0; i < 500000; ++i) {
    manyRows += "x\n";
    manyValues += "1,";
  }
  manyValues += "1]";
  std::string twentyOneRows = Header;
  for (int i = 0; i < 21; ++i) twentyOneRows += "x\n";
  std::string manyControls = Header;
  for (int i = 0; i < 1000; ++i)
    manyControls += "\"A\",\"\",\x1b[2J\x9b" + std::string(100, 'x') + ",2,3,4\n";
  const struct {
    std::string file;
    std::string text;
    std::string said;  // a part of standard error
  } cases[] = {
      {"deep.json",
       R"([{"Name":"A","LastPlayed":"","HighScore":)" + std::string(80000, '[') +
           std::string(80000, ']') + "}]",
       "\"HighScore\" holds an array or object"},
      {"open.json", "[" + std::string(80000, '['), "it holds an array or object"},
      {"rows.csv", manyRows, "rows.csv: and 499981 more faults."},
      {"21.csv", twentyOneRows, "21.csv: and 1 more fault.\n"},
      {"values.json", manyValues, "values.json: and 499982 more faults."},
      {"controls.csv", manyControls,
       "HighScore \"\\x1b[2J\\x9bxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"twice.json", R"([{"Name":"A",)" + object.substr(1, object.size() - 2) + "}]",
       "index 0: Name is given twice."},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    auto before = FileBytes({Ann});
    WriteBytes("QUIZMAR.USR", before);
    WriteText(c.file, c.text);
    auto start = std::chrono::steady_clock::now();
    ProgramRun run = Usredit({"--import=" + c.file});
    // A generous bound, far above what the refusal takes (but not under
    // memcheck).
    if (!UnderValgrind()) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.file;
    }
    EXPECT_EQ(run.status, ImportRefused) << c.file;
    EXPECT_LT(run.err.size(), 8192u) << c.file;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_EQ(RawControlAt(run.err), std::string::npos) << c.file;
    EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before) << c.file;
  }
}

// AddressSanitizer cannot run under an address-space limit: the tests that
// set one are skipped there.
#if !defined(__SANITIZE_ADDRESS__)
// Runs the import of file under an address-space limit of limitMiB, its
// standard error into said.txt; its exit status.
int ImportWithin(int limitMiB, const std::string& file) {
  return RunInChild([&] {
    rlimit limit{static_cast<rlim_t>(limitMiB) << 20, static_cast<rlim_t>(limitMiB) << 20};
    setrlimit(RLIMIT_AS, &limit);
    if (!freopen("said.txt", "w", stderr)) return 126;
    std::string option = "--import=" + file;
    execl(USREDIT_BINARY, USREDIT_BINARY, option.c_str(), nullptr);
    return 127;
  });
}

std::string Said() {
  std::vector<unsigned char> said = ReadBytes("said.txt");
  return std::string(said.begin(), said.end());
}
#endif

TEST(ImportSafety, TooLittleMemoryIsARefusalWithASentence) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  // memcheck, which would run the child too, cannot start under the limit.
  if (UnderValgrind()) GTEST_SKIP() << "valgrind cannot run under an address-space limit";
  TempFolder folder;
  auto before = FileBytes({Ann});
  WriteBytes("QUIZMAR.USR", before);
  // One good record whose name is padded to nearly the import's size cap:
  // the parser holds a value whole, and the limit leaves no room for it.
  WriteText("padded.json", R"([{"Name":"A)" + std::string(15000000, ' ') +
                               R"(","LastPlayed":"","HighScore":1,"Cumulative":2,)"
                               R"("TimesPlayed":3,"NextQuestion":4}])");
  EXPECT_EQ(ImportWithin(24, "padded.json"), ImportRefused);
  EXPECT_EQ(Said(),
            "usredit: not enough memory to read padded.json.\n"
            "usredit: nothing was written to QUIZMAR.USR.\n");
  EXPECT_EQ(ReadBytes("QUIZMAR.USR"), before);
#endif
}

TEST(ImportSafety, AnImportIsReadAsItArrivesNotHeldWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  if (UnderValgrind()) GTEST_SKIP() << "valgrind cannot run under an address-space limit";
  // Nearly the import's size cap of blanks between the values, or of empty
  // lines between the records: under a limit that the whole text would not
  // fit in, each is read and its one record written.
  const std::string record =
      R"({"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4})";
  const struct {
    std::string file;
    std::string text;
  } cases[] = {
      {"padded.json", "[" + record + std::string(15000000, ' ') + "]"},
      {"padded.csv", Header + std::string(15000000, '\n') + "\"A\",\"\",1,2,3,4\n"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    WriteBytes("QUIZMAR.USR", FileBytes({Ann, Ben}));
    WriteText(c.file, c.text);
    EXPECT_EQ(ImportWithin(24, c.file), 0) << Said();
    EXPECT_EQ(Said(), "usredit: wrote 1 record to QUIZMAR.USR.\n");
    ProgramRun exported = Usredit({"--export=csv"});
    EXPECT_EQ(exported.out,
              "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
              "\"A\",\"\",1,2,3,4\r\n");
  }
#endif
}

}  // namespace

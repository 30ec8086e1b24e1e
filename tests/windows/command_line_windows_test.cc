// The real usredit.exe on the Windows command line, started as another
// program starts it (CreateProcessW, pipes): the texts come through binary
// streams with no doubled CR, the arguments come from the wide command
// line, and file names beyond the ANSI code page reach the sentences as
// UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "text/utf8.h"
#include "transfer/record_export.h"
#include "transfer/record_list.h"
#include "userfile/user_record.h"
#include "windows/windows_process.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned long UsageError = 200;
constexpr unsigned long NoRecordFound = 201;
constexpr unsigned long ImportRefused = 202;
constexpr unsigned long OutputFailed = 203;

// A folder whose name the ANSI code page cannot hold (Omega), with a
// letter that it can (U-umlaut): only the wide command line and wide file
// calls find it.
const std::string OddFolder = "Spieler \u00dc \u03a9";

fs::path Utf8Path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bundled sample's records, decoded here from its bytes.
std::vector<UserFields> SampleRecords() {
  std::string bytes = ReadAll(BuildPath(USREDIT_SAMPLE));
  std::vector<UserFields> records;
  for (size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
    UserRecord record;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), RecordSize, record.Bytes.begin());
    records.push_back(DecodeRecord(record));
  }
  return records;
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    text::DecodedUtf8 next = text::DecodeUtf8(bytes);
    if (next.Status != text::Utf8Status::Complete) return false;
    bytes.remove_prefix(static_cast<size_t>(next.Length));
  }
  return true;
}

// Whether every line feed of the text stands alone or after one CR, as the
// program wrote it: a stream in text mode would add a CR before each.
bool NoCrAdded(std::string_view text) {
  return text.find("\r\r\n") == std::string_view::npos;
}

class WindowsCommandLine : public ::testing::Test {
 protected:
  WindowsRun Run(const std::vector<std::string>& arguments,
                 WindowsOutput output = WindowsOutput::Captured) {
    return RunWindowsProgram(BuildPath(USREDIT_BINARY), arguments, folder.Path(), output);
  }
  void CopySample(const fs::path& to) {
    fs::copy_file(BuildPath(USREDIT_SAMPLE), to, fs::copy_options::overwrite_existing);
  }
  TempFolder folder;
};

TEST_F(WindowsCommandLine, HelpAndVersionGoOutWithTheirOwnLineEnds) {
  for (const char* option : {"--help", "-h"}) {
    WindowsRun run = Run({option});
    EXPECT_EQ(run.status, 0u) << option;
    EXPECT_EQ(run.out.rfind("Usage: usredit [OPTION]... [FILE]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  203  standard output could not be written\n"), std::string::npos);
    // The text's lines end in LF alone: standard output is in binary mode.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
  for (const char* option : {"--version", "-V"}) {
    WindowsRun run = Run({option});
    EXPECT_EQ(run.status, 0u) << option;
    EXPECT_EQ(run.out.rfind("usredit " USREDIT_VERSION "\nCopyright 2026 ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST_F(WindowsCommandLine, AMistakeOnTheCommandLineIsTheUsageError) {
  const struct {
    std::vector<std::string> args;
    std::string sentence;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'."},
      {{"--export=xml"}, "the export format 'xml' is not csv or json."},
      {{"-l", "--export=csv"}, "--list and --export cannot be used together."},
      {{"a.usr", "b \u00dc.usr"},
       "only one FILE may be given, and 'b \u00dc.usr' is a second one."},
  };
  for (const auto& c : cases) {
    WindowsRun run = Run(c.args);
    EXPECT_EQ(run.status, UsageError) << c.args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "usredit: " + c.sentence + "\nTry 'usredit --help'.\n") << c.args[0];
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST_F(WindowsCommandLine, ArgumentsWithSpacesQuotesAndBackslashesArriveWhole) {
  // A file name is one argument however the command line quotes it: the
  // second FILE in the sentence shows exactly what arrived.
  for (std::string second : {std::string("x \"y\" z"), std::string("dir\\ \\\\"),
                             std::string("tab\there"), std::string("\u03a9\u00dc\u263a")}) {
    WindowsRun run = Run({"a.usr", second});
    EXPECT_EQ(run.status, UsageError) << second;
    EXPECT_EQ(run.err, "usredit: only one FILE may be given, and '" +
                           (second.find('\t') != std::string::npos ? "tab\\x09here" : second) +
                           "' is a second one.\nTry 'usredit --help'.\n");
  }
}

TEST_F(WindowsCommandLine, NamesBeyondTheAnsiCodePageReachTheSentencesAsUtf8) {
  fs::create_directory(Utf8Path(OddFolder));
  const std::string userFile = OddFolder + "/QUIZMAR.USR";
  WriteText(Utf8Path(OddFolder + "/players.csv"), "not a header\r\n");
  // Read before the user file is opened: the import file, by its wide name.
  WindowsRun bad = Run({"--import=" + OddFolder + "/players.csv", userFile});
  EXPECT_EQ(bad.status, ImportRefused);
  EXPECT_EQ(bad.err.rfind("usredit: " + OddFolder + "/players.csv: ", 0), 0u) << bad.err;
  EXPECT_TRUE(bad.err.ends_with("usredit: nothing was written to " + userFile + ".\n")) << bad.err;

  WindowsRun missing = Run({"--import=" + OddFolder + "/gone.csv", userFile});
  EXPECT_EQ(missing.status, ImportRefused);
  EXPECT_EQ(missing.err, "usredit: could not open " + OddFolder +
                             "/gone.csv: No such file or directory.\n"
                             "usredit: nothing was written to " +
                             userFile + ".\n");
  EXPECT_TRUE(IsUtf8(bad.err) && IsUtf8(missing.err));
}

// Writes the modes' output to a pipe whose reader has gone and to no handle
// at all: each ends with 203 and one sentence that says why.
void ExpectOutputFailed(const WindowsRun& run, WindowsOutput end, const std::string& mode) {
  const char* why = end == WindowsOutput::ReaderGone ? "Broken pipe" : "Bad file descriptor";
  EXPECT_EQ(run.status, OutputFailed) << mode << " " << why;
  EXPECT_EQ(run.err, std::string("usredit: could not write to standard output: ") + why + ".\n")
      << mode;
}

TEST_F(WindowsCommandLine, AClosedStandardOutputEndsWith203AndOneSentence) {
  for (WindowsOutput end : {WindowsOutput::ReaderGone, WindowsOutput::Closed})
    for (const char* mode : {"--help", "--version"})
      ExpectOutputFailed(Run({mode}, end), end, mode);
}

// Needs the Windows file layer's load.
TEST_F(WindowsCommandLine, AClosedStandardOutputEndsTheListingAndTheExportWith203) {
  CopySample("QUIZMAR.USR");
  for (WindowsOutput end : {WindowsOutput::ReaderGone, WindowsOutput::Closed})
    for (const char* mode : {"--list", "--export=csv", "--export=json"})
      ExpectOutputFailed(Run({mode}, end), end, mode);
}

// Needs the Windows file layer's load.
TEST_F(WindowsCommandLine, AnExportToAPipeIsTheExactBytes) {
  CopySample("QUIZMAR.USR");
  std::vector<UserFields> records = SampleRecords();
  ASSERT_EQ(records.size(), 20u);
  for (bool bom : {false, true}) {
    std::vector<std::string> args = {"--export", "csv"};
    if (bom) args.push_back("--bom");
    WindowsRun run = Run(args);
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out, transfer::ExportCsv(records, bom));
    EXPECT_TRUE(NoCrAdded(run.out));
    EXPECT_EQ(run.err, "");
  }
  WindowsRun json = Run({"--export=json"});
  EXPECT_EQ(json.status, 0u) << json.err;
  EXPECT_EQ(json.out, transfer::ExportRecords(records, transfer::TransferFormat::Json));
  EXPECT_EQ(json.out.find('\r'), std::string::npos);
}

// Needs the Windows file layer's load.
TEST_F(WindowsCommandLine, AListingToAPipeIsUtf8AndFindIgnoresLetterCase) {
  CopySample("QUIZMAR.USR");
  WindowsRun all = Run({"--list"});
  EXPECT_EQ(all.status, 0u) << all.err;
  EXPECT_EQ(all.out, transfer::ListRecords(SampleRecords()));
  EXPECT_TRUE(IsUtf8(all.out));
  // The sample's code page 437 u-umlaut (0x81), as UTF-8.
  EXPECT_NE(all.out.find("KARL-HEINZ M\u00fcLLER"), std::string::npos) << all.out;
  EXPECT_TRUE(NoCrAdded(all.out));

  // The find text is UTF-8 from the wide command line; its upper-case U
  // umlaut finds the lower-case one of the name.
  WindowsRun found = Run({"--list", "--find=M\u00dcller"});
  EXPECT_EQ(found.status, 0u) << found.err;
  EXPECT_NE(found.out.find("KARL-HEINZ M\u00fcLLER"), std::string::npos) << found.out;
  EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 2) << found.out;
}

// Needs the Windows file layer's load.
TEST_F(WindowsCommandLine, AUserFileInAFolderBeyondTheAnsiCodePageIsFoundAndNamed) {
  fs::create_directory(Utf8Path(OddFolder));
  CopySample(Utf8Path(OddFolder + "/QUIZMAR.USR"));
  const std::string userFile = OddFolder + "/QUIZMAR.USR";
  WindowsRun listed = Run({"--list", userFile});
  EXPECT_EQ(listed.status, 0u) << listed.err;
  EXPECT_EQ(listed.out, transfer::ListRecords(SampleRecords()));

  WindowsRun none = Run({"--list", "--find=\u03a9", userFile});
  EXPECT_EQ(none.status, NoRecordFound);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "usredit: no name in " + userFile + " contains \"\u03a9\".\n");
}

// --set's text from the wide command line, its write-back and backup
// through the Windows file layer, the dry run that writes nothing, and
// --diff's statuses.
TEST_F(WindowsCommandLine, SetDryRunAndDiffThroughTheWindowsFileLayer) {
  CopySample("QUIZMAR.USR");
  const std::string sample = ReadAll("QUIZMAR.USR");
  // Ö and ü are glyphs of the code page; only a to z are upper-cased.
  const std::string listing = "record 2: Name \"BOB\" -> \"B\u00d6B M\u00fcLLER" +
                              std::string(15, ' ') + "\"\nrecord 2: HighScore 150 -> 255\n";
  WindowsRun dry = Run({"--set=2:Name=b\u00d6b m\u00fcller", "--set=2:HighScore=$ff", "-n"});
  EXPECT_EQ(dry.status, 0u) << dry.err;
  EXPECT_EQ(dry.out, listing);
  EXPECT_EQ(ReadAll("QUIZMAR.USR"), sample);
  EXPECT_FALSE(fs::exists("QUIZMAR.BAK"));

  WindowsRun set = Run({"--set=2:Name=b\u00d6b m\u00fcller", "--set=2:HighScore=$ff", "-b", "-v"});
  EXPECT_EQ(set.status, 0u) << set.err;
  EXPECT_EQ(set.out, listing);
  EXPECT_EQ(ReadAll("QUIZMAR.BAK"), sample);
  WindowsRun diff = Run({"--diff=QUIZMAR.BAK"});
  EXPECT_EQ(diff.status, 1u) << diff.err;
  EXPECT_EQ(diff.out, listing);
  EXPECT_EQ(Run({"--diff=QUIZMAR.USR"}).status, 0u);

  WindowsRun refused = Run({"--set=2:Name=\u20ac"});
  EXPECT_EQ(refused.status, ImportRefused);
  WindowsRun missing = Run({"--diff=GONE.BAK"});
  EXPECT_EQ(missing.status, 2u) << missing.err;
  EXPECT_EQ(missing.out, "");
}

// Needs the Windows file layer's load.
TEST_F(WindowsCommandLine, AMissingFileStopsWithRuntimeError002) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--list"}, {"--export=csv"}, {"--export=json"}}) {
    WindowsRun run = Run(args);
    EXPECT_EQ(run.status, 2u) << args[0] << ": " << run.err;
    // Standard output is the data: the report goes with the sentence.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Runtime error 002 at ", 0), 0u) << run.err;
    size_t lineEnd = run.err.find("\r\n");
    ASSERT_NE(lineEnd, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(lineEnd),
              "\r\nusredit: QUIZMAR.USR was not found in the current folder.\n")
        << run.err;
    EXPECT_TRUE(NoCrAdded(run.err));
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace

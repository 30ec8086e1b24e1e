// The import read as it arrives: the same records and faults whatever the
// blocks the text comes in, and long runs of blanks in JSON read as the
// parser would read the whole text, down to the place a syntax fault names.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/described_fields.h"
#include "support/record_bytes.h"
#include "text/safe_text.h"
#include "transfer/import_checks.h"
#include "transfer/import_text.h"
#include "transfer/json_input.h"
#include "transfer/record_import.h"

namespace {

using transfer::ImportOutcome;
using transfer::ImportText;
using transfer::TransferFormat;

const std::string Header = "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n";
const std::string Good =
    R"({"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4})";
const std::string Blanks(transfer::JsonInput::KeptBlanks + 100, ' ');
const std::string LineFeeds(transfer::JsonInput::KeptBlanks + 100, '\n');

// The outcome of the text read in blocks of at most blockSize bytes.
ImportOutcome InBlocks(const std::string& text, TransferFormat format, size_t blockSize) {
  size_t at = 0;
  ImportText stream([&](char* into, size_t room) {
    size_t n = std::min({room, blockSize, text.size() - at});
    text.copy(into, n, at);
    at += n;
    return n;
  });
  return transfer::ImportRecords(stream, format, 500);
}

std::vector<std::string> Described(const ImportOutcome& outcome) {
  std::vector<std::string> shown = outcome.Faults;
  for (const UserFields& f : outcome.Records) shown.push_back(DescribeFields(f));
  shown.push_back(std::to_string(outcome.UnnamedFaults) + " more");
  return shown;
}

TEST(ImportStream, BlocksOfAnySizeGiveWhatTheWholeTextGives) {
  const struct {
    TransferFormat format;
    std::string text;
  } cases[] = {
      {TransferFormat::Csv, "\xEF\xBB\xBF" + Header + "\"A,\"\"B\"\"\",\"1/1\",1,2,3,4\r\n"},
      {TransferFormat::Csv, Header + "\r\n\r\n\"TWO\r\nLINES\",\"\",1,2,3,4\r\"C\",\"\",5,6,7,8"},
      {TransferFormat::Csv, Header + "\"A\",\"\",1,2,3,4,\r\n\"B\"x,\"\",1,2,3,4\r\n"},
      {TransferFormat::Csv, Header + "\"A\",\"\",x,2,3,4\n\"B\",\"\",1,2,3,4\n\"unclosed\n"},
      {TransferFormat::Csv, "\xEF\xBB"},
      {TransferFormat::Json, "\xEF\xBB\xBF[" + Good + ",\n" + Good + "]"},
      {TransferFormat::Json, R"([{"Name":"A\"\\\u00e9","LastPlayed":"x"}, 7, {"Name":1}])"},
      {TransferFormat::Json, "[" + Good + ",\n  " + Good + ",\n]"},
      {TransferFormat::Json, "[" + Blanks + Good + LineFeeds + "," + Blanks + "\"x" + Blanks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    std::vector<std::string> whole = Described(transfer::ImportRecords(c.text, c.format, 500));
    for (size_t blockSize : {1, 2, 3, 7, 4096})
      EXPECT_EQ(Described(InBlocks(c.text, c.format, blockSize)), whole) << blockSize;
  }
}

// The syntax fault the import names for the text, as the parser words it
// reading the text whole: without the library's tag, and with only the
// start of what it last read.
std::string SyntaxFaultOf(const std::string& text) {
  try {
    [[maybe_unused]] nlohmann::json document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string sentence = e.what();
    sentence = sentence.substr(sentence.find("] ") + 2);
    const std::string lastRead = "last read: '";
    size_t from = sentence.find(lastRead), to = sentence.rfind('\'');
    if (from != std::string::npos) {
      from += lastRead.size();
      sentence.replace(from, to - from,
                       text::Excerpt(sentence.substr(from, to - from), transfer::QuotedCharacters));
    }
    return "it is not valid JSON: " + sentence + ".";
  }
  return "no fault";
}

TEST(ImportStream, LongRunsOfBlanksInJsonAreReadAsTheWholeTextIs) {
  std::string manyRecords = "[";
  for (int i = 0; i < 1000; ++i) manyRecords += Good + ",\n";
  const std::string cases[] = {
      "[" + Blanks + "x]",
      // Past the first block, both in the blanks and in what is kept.
      "[" + std::string(100000, '\n') + "  x]",
      manyRecords + Blanks + "\n" + Blanks + "x]",
      "[" + LineFeeds + Blanks + "x]",
      "[" + Blanks + "\n  x]",
      "[" + LineFeeds + Good + "," + Blanks + "\r\n" + Blanks + "]",
      "[" + Good + "," + LineFeeds,
      "[" + Blanks + Good + "," + Blanks + "tru]",
      "[" + Good + "," + Blanks + "1" + Blanks + "2]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(text.size() - 20));
    // The syntax fault ends the parse: it is the last fault.
    ImportOutcome outcome = InBlocks(text, TransferFormat::Json, 1000);
    ASSERT_FALSE(outcome.Faults.empty());
    EXPECT_EQ(outcome.Faults.back(), SyntaxFaultOf(text));
  }
  // Blanks inside a text are the text's own, after an escaped quote or
  // backslash too, wherever the blocks end.
  const std::string named =
      R"([{"Name":"A\"\\)" + Blanks +
      R"(","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4}])";
  const std::vector<std::string> namedFault = {
      "index 0: Name has " + std::to_string(Blanks.size() + 3) + " characters; at most 25 fit."};
  EXPECT_EQ(transfer::ImportRecords(named, TransferFormat::Json, 500).Faults, namedFault);
  for (size_t blockSize : {1, 12, 14, 4096})
    EXPECT_EQ(InBlocks(named, TransferFormat::Json, blockSize).Faults, namedFault) << blockSize;
  // And a padded file is read whole.
  ImportOutcome padded =
      InBlocks(LineFeeds + "[" + Blanks + Good + Blanks + "]" + Blanks, TransferFormat::Json, 4096);
  EXPECT_TRUE(padded.Faults.empty());
  EXPECT_EQ(padded.Records.size(), 1u);
}

}  // namespace

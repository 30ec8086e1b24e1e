// The CSV reader and writer, as tables of texts and the records in them.
#include "transfer/csv.h"

#include <gtest/gtest.h>

namespace {

using transfer::CsvRecord;
using transfer::ReadCsv;

std::string Show(const std::vector<CsvRecord>& records) {
  std::string out;
  for (const auto& r : records) {
    out += std::to_string(r.Line) + ":";
    for (const auto& f : r.Fields) out += "[" + f + "]";
    out += " ";
  }
  return out;
}

TEST(CsvReader, SplitsRecordsAndKnowsTheLineEachStartsOn) {
  const struct {
    std::string text;
    std::string records;
  } cases[] = {
      {"a,b\r\nc,d\r\n", "1:[a][b] 2:[c][d] "},
      {"a,b\nc,d", "1:[a][b] 2:[c][d] "},
      {"\xEF\xBB\xBF"
       "a\n",
       "1:[a] "},
      {"a\n\n\r\nb\n", "1:[a] 4:[b] "},
      {"\"x,y\",\"say \"\"hi\"\"\"\n", "1:[x,y][say \"hi\"] "},
      {"\"two\r\nlines\",z\r\nnext\r\n", "1:[two\r\nlines][z] 3:[next] "},
      {"\"\",,\n", "1:[][][] "},
      {"a,\n", "1:[a][] "},
      {"a,", "1:[a][] "},
      {" a , b \n", "1:[ a ][ b ] "},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<CsvRecord> records;
    int line = 0;
    std::string fault;
    ASSERT_TRUE(ReadCsv(c.text, records, line, fault)) << c.text << ": " << fault;
    EXPECT_EQ(Show(records), c.records) << c.text;
  }
}

TEST(CsvReader, NamesTheLineOfASyntaxFault) {
  const struct {
    std::string text;
    int line;
    std::string fault;
  } cases[] = {
      {"a\nb\n\"open,\nstill open\n", 3, "not closed"},
      {"a\nx\"y\n", 2, "quote stands inside"},
      {"a\n\"x\"y,z\n", 2, "followed by text"},
  };
  for (const auto& c : cases) {
    std::vector<CsvRecord> records;
    int line = 0;
    std::string fault;
    EXPECT_FALSE(ReadCsv(c.text, records, line, fault)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << ": " << fault;
  }
}

TEST(CsvWriter, QuotesWhatNeedsItAndTheReaderGivesItBack) {
  const std::vector<std::string> fields = {"plain",        "a,b", "say \"x\"",
                                           "two\r\nlines", "",    " spaced "};
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ',';
    // AppendCsvField adds no separator, so the loop puts the commas in. With false as the last
    // argument, the empty and the spaced field stay without quotes.
    transfer::AppendCsvField(text, fields[i], false);
  }
  transfer::EndCsvRecord(text);
  EXPECT_EQ(text, "plain,\"a,b\",\"say \"\"x\"\"\",\"two\r\nlines\",, spaced \r\n");

  std::vector<CsvRecord> records;
  int line = 0;
  std::string fault;
  ASSERT_TRUE(ReadCsv(text, records, line, fault)) << fault;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Fields, fields);
}

}  // namespace

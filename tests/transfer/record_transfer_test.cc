// Export and import of records, and every fault the import names.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "support/described_fields.h"
#include "support/record_bytes.h"
#include "text/code_page_text.h"
#include "transfer/record_export.h"
#include "transfer/record_import.h"
#include "transfer/record_list.h"
#include "userfile/user_table.h"

namespace {

using transfer::TransferFormat;

// The record's fields as the transfer functions take them.
UserFields Fields(const TestRecord& r) {
  // Braced records here run name, times played, high score, next question, date, cumulative, which
  // is not the order of the exported columns: {"P", 3, 1, 4, "", 2} has HighScore 1, Cumulative 2,
  // TimesPlayed 3 and NextQuestion 4.
  UserFields f;
  f.Name = r.name;
  f.TimesPlayed = r.timesPlayed;
  f.HighScore = r.highScore;
  f.NextQuestion = r.nextQuestion;
  f.LastPlayed = r.date;
  f.Cumulative = r.cumulative;
  return f;
}

// Between them these hold padded texts, quotes, control and high bytes, empty texts, a date that
// fills its 8 characters, and both ends of the 16-bit and 32-bit ranges. The second name is given
// its length of 8, since its first byte is 0 and would otherwise end it at once.
const std::vector<UserFields> Extremes = {
    Fields({"SMITH, \"JR\"              ", 7, 250, 17, "1/2/93  ", 1000}),
    Fields({std::string("\0\x1b[2J\x07\x9a\xff", 8), -1, -32768, 32767, "", INT32_MIN}),
    Fields({"", 0, 32767, -32768, "12345678", 2147483647}),
};

// Texts are quoted even when empty, numbers never are, and a quote inside a text is doubled.
// Control codes leave as visible glyphs: byte 0 as U+2400, 1B as an arrow, 07 as a bullet. Byte FF
// becomes the no-break space, which keeps it apart from an ordinary blank.
TEST(RecordExport, CsvHasAHeaderAndTheValuesAsStored) {
  EXPECT_EQ(transfer::ExportCsv(Extremes),
            "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\r\n"
            "\"SMITH, \"\"JR\"\"              \",\"1/2/93  \",250,1000,7,17\r\n"
            "\"\u2400\u2190[2J\u2022\u00dc\u00a0\",\"\",-32768,-2147483648,-1,32767\r\n"
            "\"\",\"12345678\",32767,2147483647,0,-32768\r\n");
}

TEST(RecordExport, JsonIsAnArrayOfObjectsWithNumbersAsNumbers) {
  // Only the last of the three records is taken, so the layout with one object to a line can be
  // read in a single literal.
  EXPECT_EQ(transfer::ExportJson({Extremes.begin() + 2, Extremes.end()}),
            "[\n{\"Name\":\"\",\"LastPlayed\":\"12345678\",\"HighScore\":32767,"
            "\"Cumulative\":2147483647,\"TimesPlayed\":0,\"NextQuestion\":-32768}\n]\n");
}

// The export writes JSON itself: it is what the library would write for an
// object of the six fields, every byte of the code page in the texts.
TEST(RecordExport, JsonIsWhatTheLibraryWritesForEachRecord) {
  std::vector<UserFields> records = Extremes;
  // LastPlayed holds 8 characters, so the 256 bytes are spread over 32 records of 8, each run
  // placed in both texts.
  for (int b = 0; b < 256; b += 8) {
    std::string bytes;
    for (int i = b; i < b + 8; ++i) bytes += static_cast<char>(i);
    records.push_back(Fields({bytes, 1, 2, 3, bytes, 4}));
  }
  // Control codes have already become glyphs when the JSON is written, so the quote and the
  // backslash are what still needs escaping. They stand side by side here, in one order in the
  // name and in the other in the date.
  records.push_back(Fields({"\"\\\b\t\n\f\r\x1f\x7f", 1, 2, 3, "\\\"", 4}));
  auto utf8 = [](std::string_view bytes) {
    std::string text;
    text::AppendExportText(text, bytes);
    return text;
  };
  std::string expected = "[";
  for (const UserFields& r : records) {
    // The ordered type keeps the keys as they are assigned. The library's plain json type sorts
    // them, which would put Cumulative first, so the order of these six lines matters.
    nlohmann::ordered_json object;
    object["Name"] = utf8(r.Name.View());
    object["LastPlayed"] = utf8(r.LastPlayed.View());
    object["HighScore"] = r.HighScore;
    object["Cumulative"] = r.Cumulative;
    object["TimesPlayed"] = r.TimesPlayed;
    object["NextQuestion"] = r.NextQuestion;
    // The text is one character long only while it holds just the opening bracket, so the first
    // record gets no comma. dump() without an argument adds no blanks or line breaks inside the
    // object.
    expected += (expected.size() == 1 ? "\n" : ",\n") + object.dump();
  }
  EXPECT_EQ(transfer::ExportJson(records), expected + "\n]\n");
}

// This holds only because the export text is unambiguous: byte 0 and the blank come out different,
// and so do the blank and byte FF. The last argument of ImportRecords is the largest number of
// records it accepts.
TEST(RecordImport, GivesBackWhatWasExportedInEitherFormat) {
  for (TransferFormat format : {TransferFormat::Csv, TransferFormat::Json}) {
    auto outcome = transfer::ImportRecords(transfer::ExportRecords(Extremes, format), format, 500);
    // The message is built only when the check fails, and then there is a first fault to show.
    ASSERT_TRUE(outcome.Faults.empty()) << outcome.Faults.front();
    ASSERT_EQ(outcome.Records.size(), Extremes.size());
    for (size_t i = 0; i < Extremes.size(); ++i)
      EXPECT_EQ(DescribeFields(outcome.Records[i]), DescribeFields(Extremes[i]));
  }
}

// Values are assigned by the names in the header row, not by position. DescribeFields shows them
// as name, times played, high score, next question, date, cumulative, so the row 4,3,2,1 reads
// back as 3, 1, 4 and 2.
TEST(RecordImport, CsvColumnsMayComeInAnyOrder) {
  auto outcome = transfer::ImportRecords(
      "NextQuestion,TimesPlayed,Cumulative,HighScore,LastPlayed,Name\n4,3,2,1,\"D\",\"N\"\n",
      TransferFormat::Csv, 500);
  ASSERT_TRUE(outcome.Faults.empty()) << outcome.Faults.front();
  EXPECT_EQ(DescribeFields(outcome.Records.at(0)), "N|3|1|4|D|2");
}

// This ends in a bare line feed, which the import takes as well as the CR LF of the export.
constexpr std::string_view Header =
    "Name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n";

TEST(RecordImport, NamesEveryBadCsvRecordByLineAndReason) {
  const struct {
    std::string rows;  // after the header, from line 2
    std::vector<std::string> faults;
  } cases[] = {
      {"\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\",\"\",1,2,3,4\n",
       {"line 2: Name has 26 characters; at most 25 fit."}},
      {"\"A\",\"123456789\",1,2,3,4\n", {"line 2: LastPlayed has 9 characters; at most 8 fit."}},
      {"\"A\u20ac\",\"\",1,2,3,4\n",
       {"line 2: Name holds \"\u20ac\" (U+20AC), which code page 437 does not have."}},
      {"\"A\",\"\",32768,2,3,4\n", {"line 2: HighScore 32768 is outside -32768 to 32767."}},
      {"\"A\",\"\",1,2147483648,3,4\n",
       {"line 2: Cumulative 2147483648 is outside -2147483648 to 2147483647."}},
      {"\"A\",\"\",1,2,-32769,4\n", {"line 2: TimesPlayed -32769 is outside -32768 to 32767."}},
      {"\"A\",\"\",1,2,3,99999999999999999999\n",
       {"line 2: NextQuestion 99999999999999999999 is far outside its range."}},
      {"\"A\",\"\",1,2, 3,4\n", {"line 2: TimesPlayed \" 3\" is not a whole number."}},
      {"\"A\",\"\",,2,3,4\n", {"line 2: HighScore \"\" is not a whole number."}},
      {"\"A\",\"\",1.5,2,3,+4\n",
       {"line 2: HighScore \"1.5\" is not a whole number.",
        "line 2: NextQuestion \"+4\" is not a whole number."}},
      {"\"A\",\"\",1,2,3\n", {"line 2: it has 5 fields; a record has 6."}},
      {"\"good\",\"\",1,2,3,4\n\"two\nlines\",\"\",1,2,3,x\n",
       {"line 3: NextQuestion \"x\" is not a whole number."}},
      {"\"A\",\"\",1,2,3,4\n\"B\n",
       {"line 3: a quoted field is not closed before the end of the file."}},
      {"", {"it holds no record; at least 1 is needed."}},
  };
  for (const auto& c : cases) {
    auto outcome = transfer::ImportRecords(std::string(Header) + c.rows, TransferFormat::Csv, 500);
    EXPECT_EQ(outcome.Faults, c.faults) << c.rows;
    EXPECT_TRUE(outcome.Records.empty()) << c.rows;
  }
}

// A missing column, a repeated one and a name in the wrong case are all refused, as is a data row
// in the header's place. The header fault is then the only one, so the rows below it are not
// reported as well.
TEST(RecordImport, CsvNeedsTheHeaderRow) {
  for (std::string text :
       {"\"A\",\"\",1,2,3,4\n", "Name,LastPlayed,HighScore,Cumulative,TimesPlayed\n",
        "Name,Name,HighScore,Cumulative,TimesPlayed,NextQuestion\n",
        "name,LastPlayed,HighScore,Cumulative,TimesPlayed,NextQuestion\n"}) {
    auto outcome = transfer::ImportRecords(text, TransferFormat::Csv, 500);
    ASSERT_EQ(outcome.Faults.size(), 1u) << text;
    // rfind with position 0 finds the text only at the very start, so this compares the beginning
    // of the sentence and leaves its end open.
    EXPECT_EQ(outcome.Faults[0].rfind("line 1: the header row must name the six fields", 0), 0u)
        << outcome.Faults[0];
  }
  EXPECT_EQ(transfer::ImportRecords("", TransferFormat::Csv, 500).Faults,
            std::vector<std::string>{"it holds no header row and no record."});
}

constexpr std::string_view GoodObject =
    R"({"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4})";

// JSON records are named by their index from 0, where CSV uses the line. Nothing is converted: "1"
// in quotes, true, null and 2.5 are all refused as numbers. 18446744073709551615 is the largest
// unsigned 64-bit value and too large for a signed one, and gets the same wording as in CSV.
TEST(RecordImport, NamesEveryBadJsonRecordByIndexAndReason) {
  const struct {
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[" + std::string(GoodObject) +
           R"(, {"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3})" + "]",
       {"index 1: it has no NextQuestion."}},
      {R"([{"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4,"Extra":0}])",
       {"index 0: \"Extra\" is not one of the six fields."}},
      {R"([{"Name":5,"LastPlayed":"","HighScore":"1","Cumulative":2.5,"TimesPlayed":true,"NextQuestion":null}])",
       {"index 0: Name is not a text in quotes.", "index 0: HighScore \"1\" is not a whole number.",
        "index 0: Cumulative 2.5 is not a whole number.",
        "index 0: TimesPlayed true is not a whole number.",
        "index 0: NextQuestion null is not a whole number."}},
      {R"([{"Name":"A","LastPlayed":"","HighScore":-32769,"Cumulative":-2147483649,"TimesPlayed":18446744073709551615,"NextQuestion":4}])",
       {"index 0: HighScore -32769 is outside -32768 to 32767.",
        "index 0: Cumulative -2147483649 is outside -2147483648 to 2147483647.",
        "index 0: TimesPlayed 18446744073709551615 is far outside its range."}},
      {R"([{"Name":"\u20ac","LastPlayed":"1234567890","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4}])",
       {"index 0: Name holds \"\u20ac\" (U+20AC), which code page 437 does not have.",
        "index 0: LastPlayed has 10 characters; at most 8 fit."}},
      {"[" + std::string(GoodObject) + ", 7]",
       {"index 1: it is not an object with the six fields."}},
      {"[]", {"it holds no record; at least 1 is needed."}},
      {std::string(GoodObject), {"it must be a JSON array of records, [ {...}, ... ]."}},
  };
  for (const auto& c : cases) {
    auto outcome = transfer::ImportRecords(c.text, TransferFormat::Json, 500);
    EXPECT_EQ(outcome.Faults, c.faults) << c.text;
    EXPECT_TRUE(outcome.Records.empty()) << c.text;
  }
}

// A repeated field is a fault of its record, and reading goes on. An array or object inside a
// record ends the reading: the 7 after such a record gets no fault, and neither do the fields that
// record still lacks. An array in place of a record does not end it, so [1, 2] is followed by a
// fault for index 1, and only the [3] inside that one stops the import.
TEST(RecordImport, AJsonRecordGivesEachFieldOnceAndNoArrayOrObject) {
  const std::string stopped =
      "; a record holds only texts and numbers. The rest of the file was not read.";
  const struct {
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {R"([{"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4,"Name":"B"}])",
       {"index 0: Name is given twice."}},
      // Given three times: still one fault.
      {R"([{"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4,"Name":"B","Name":"C"}])",
       {"index 0: Name is given twice."}},
      {"[" + std::string(GoodObject) +
           R"(, {"Name":"A","LastPlayed":"","HighScore":1,"HighScore":1,"Cumulative":2,"TimesPlayed":3,"NextQuestion":4}])",
       {"index 1: HighScore is given twice."}},
      {R"([{"Name":"A","LastPlayed":"","HighScore":[1],"Cumulative":2,"TimesPlayed":3,"NextQuestion":4}, 7])",
       {"index 0: \"HighScore\" holds an array or object" + stopped}},
      {"[" + std::string(GoodObject) + R"(, {"Name":{"first":"A"}}])",
       {"index 1: \"Name\" holds an array or object" + stopped}},
      {"[[1, 2], [[3]]]",
       {"index 0: it is not an object with the six fields.",
        "index 1: it is not an object with the six fields.",
        "index 1: it holds an array or object" + stopped}},
  };
  for (const auto& c : cases) {
    auto outcome = transfer::ImportRecords(c.text, TransferFormat::Json, 500);
    EXPECT_EQ(outcome.Faults, c.faults) << c.text;
    EXPECT_TRUE(outcome.Records.empty()) << c.text;
  }
}

TEST(RecordImport, NamesTwentyFaultsCountsTheRestAndQuotesOnlyTheStartOfAValue) {
  std::string csv(Header);
  std::string json = "[";
  for (int i = 0; i < 30; ++i) {
    csv += "\"A\",\"\",x,2,3,4\n";
    json += std::string(i > 0 ? "," : "") + "7";
  }
  json += "]";
  for (auto [format, text] : {std::pair{TransferFormat::Csv, csv}, {TransferFormat::Json, json}}) {
    auto outcome = transfer::ImportRecords(text, format, 500);
    ASSERT_EQ(outcome.Faults.size(), transfer::MaxNamedFaults) << text;
    EXPECT_EQ(outcome.UnnamedFaults, 10u) << text;
    EXPECT_EQ(outcome.Faults.back(), format == TransferFormat::Csv
                                         ? "line 21: HighScore \"x\" is not a whole number."
                                         : "index 19: it is not an object with the six fields.");
  }
  const std::string longValue(100000, '9');
  // A quoted value is cut after 40 characters, whether it is a number, a text or the name of an
  // unknown field.
  const std::string shown = std::string(40, '9') + "...";
  const struct {
    std::string text;
    TransferFormat format;
    std::string fault;
  } cases[] = {
      {std::string(Header) + "\"A\",\"\"," + longValue + "x,2,3,4\n", TransferFormat::Csv,
       "line 2: HighScore \"" + shown + "\" is not a whole number."},
      {std::string(Header) + "\"A\",\"\"," + longValue + ",2,3,4\n", TransferFormat::Csv,
       "line 2: HighScore " + shown + " is far outside its range."},
      {R"([{"Name":"A","LastPlayed":"","HighScore":")" + longValue +
           R"(","Cumulative":2,"TimesPlayed":3,"NextQuestion":4}])",
       TransferFormat::Json, "index 0: HighScore \"" + shown + "\" is not a whole number."},
      {R"([{")" + longValue + R"(":1}])", TransferFormat::Json,
       "index 0: \"" + shown + "\" is not one of the six fields."},
  };
  for (const auto& c : cases) {
    auto outcome = transfer::ImportRecords(c.text, c.format, 500);
    ASSERT_FALSE(outcome.Faults.empty());
    // Only the first fault is compared, since a record can have more: the one in the last case
    // lacks all six fields too.
    EXPECT_EQ(outcome.Faults[0], c.fault);
  }
  // A syntax fault quotes the start of the token it stopped in.
  auto broken = transfer::ImportRecords("[\"" + longValue, TransferFormat::Json, 500);
  ASSERT_EQ(broken.Faults.size(), 1u);
  EXPECT_LT(broken.Faults[0].size(), 300u) << broken.Faults[0].substr(0, 300);
  // The opening quote belongs to the unfinished token and counts as one of its 40 characters, so
  // 39 nines are left.
  EXPECT_NE(broken.Faults[0].find("last read: '\"" + std::string(39, '9') + "...'"),
            std::string::npos)
      << broken.Faults[0].substr(0, 300);
}

// The array is the first level, the record the second, and a bracket opening a value would be the
// third. Reading ends there, so the 80000 levels are never entered. In the second text the first
// brace already shows that the file is no array, and that is the fault named rather than the
// missing closing braces.
TEST(RecordImport, DeepNestingStopsAtTheThirdLevel) {
  std::string deep = R"([{"Name":"A","LastPlayed":"","HighScore":)" + std::string(80000, '[') +
                     std::string(80000, ']') + "}]";
  auto outcome = transfer::ImportRecords(deep, TransferFormat::Json, 500);
  EXPECT_EQ(outcome.Faults,
            std::vector<std::string>{
                "index 0: \"HighScore\" holds an array or object; a record holds only texts and "
                "numbers. The rest of the file was not read."});
  EXPECT_EQ(transfer::ImportRecords(std::string(80000, '{'), TransferFormat::Json, 500).Faults,
            std::vector<std::string>{"it must be a JSON array of records, [ {...}, ... ]."});
}

// The largest double is about 1.8e308. The library rejects the number while still reading the
// token, so the fault concerns the whole text and names neither index nor field.
TEST(RecordImport, AJsonNumberBeyondEveryTypeIsAFaultNotACrash) {
  auto outcome = transfer::ImportRecords(
      R"([{"Name":"A","LastPlayed":"","HighScore":1,"Cumulative":1e500,"TimesPlayed":3,"NextQuestion":4}])",
      TransferFormat::Json, 500);
  EXPECT_EQ(outcome.Faults,
            std::vector<std::string>{"it is not valid JSON: number overflow parsing '1e500'."});
}

TEST(RecordImport, BrokenJsonSaysWhere) {
  auto outcome =
      transfer::ImportRecords("[\n" + std::string(GoodObject) + ",\n", TransferFormat::Json, 500);
  ASSERT_EQ(outcome.Faults.size(), 1u);
  EXPECT_EQ(outcome.Faults[0].rfind("it is not valid JSON: parse error at line 3", 0), 0u)
      << outcome.Faults[0];
}

TEST(RecordImport, TakesOneToMaxRecords) {
  for (TransferFormat format : {TransferFormat::Csv, TransferFormat::Json}) {
    // One more than fits. The fault gives the full count of 501, and with one record removed
    // below, the same data is exactly at the limit and passes.
    std::vector<UserFields> records(MaxUsers + 1, Fields({"P", 3, 1, 4, "", 2}));
    auto tooMany =
        transfer::ImportRecords(transfer::ExportRecords(records, format), format, MaxUsers);
    EXPECT_EQ(tooMany.Faults,
              std::vector<std::string>{"it holds 501 records; at most 500 fit in the file."});
    records.pop_back();
    auto full = transfer::ImportRecords(transfer::ExportRecords(records, format), format, MaxUsers);
    EXPECT_TRUE(full.Faults.empty());
    EXPECT_EQ(full.Records.size(), 500u);
  }
}

// Columns are padded by characters, not bytes: the face after BO takes three bytes in UTF-8 but
// one place in the table. ALICE sets the width of the name column, and 31500 / 42 gives 750. The
// second average is shown as a signed 16-bit number: 100000 / 1 does not fit, and 100000 - 131072
// = -31072.
TEST(RecordList, AlignsTheColumnsUnderAHeader) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::vector<UserFields> records = {Fields({"ALICE", 42, 980, 311, "12/24/93", 31500}),
                                           Fields({"BO\x01", 1, -5, 2, "", 100000})};
  std::string table = transfer::ListRecords(records);
  // Only the listing depends on the locale, so "C" is put back before the comparison.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(table,
            "Record  Name   Date      High  Cumulative  Plays  Question  Average\n"
            "     1  ALICE  12/24/93   980       31500     42       311      750\n"
            "     2  BO\u263a                -5      100000      1         2   -31072\n");
}

}  // namespace

// Which records a selection keeps and in what order, the last-played
// dates read as days, and the change listing between two versions.
#include <gtest/gtest.h>

#include <clocale>

#include "transfer/change_listing.h"
#include "transfer/played_date.h"
#include "transfer/record_selection.h"

namespace {

using transfer::DayNumber;

// NextQuestion is not set here, so it keeps the default of UserFields, which the change listing
// below expects to be 0.
UserFields Player(std::string_view name, std::string_view date, int16_t highScore = 0,
                  int32_t cumulative = 0, int16_t timesPlayed = 0) {
  UserFields f;
  f.Name = name;
  f.LastPlayed = date;
  f.HighScore = highScore;
  f.Cumulative = cumulative;
  f.TimesPlayed = timesPlayed;
  return f;
}

// The names of the chosen records in order, joined by "|".
std::string Names(const std::vector<transfer::NumberedRecord>& chosen) {
  // An empty choice gives "", which a case of the date filter below expects. The separator depends
  // on text already being there, so it needs records that have names.
  std::string names;
  for (const auto& r : chosen)
    names += (names.empty() ? "" : "|") + std::string(r.Fields.Name.View());
  return names;
}

// A day is year * 10000 + month * 100 + day, so plain number order is date order: 1/2/93 gives
// 19930102. Years 69 to 99 are 1969 to 1999, and 00 to 68 are 2000 to 2068. Blanks around the date
// are taken, blanks inside it are not.
TEST(PlayedDate, ReadsMonthDayAndTwoDigitYearAsStrptimeTakesTheYear) {
  const struct {
    const char* text;
    // An empty value means that the text names no day, as for 2/29/93, since 1993 is no leap year.
    std::optional<DayNumber> day;
  } cases[] = {
      {"1/2/93", 19930102},   {"01/02/93", 19930102},
      {"12/24/93", 19931224}, {"1/2/93  ", 19930102},  // as a date editor pads it
      {" 1/2/93", 19930102},  {"01/01/01", 20010101},
      {"12/31/68", 20681231}, {"1/1/69", 19690101},
      {"2/29/92", 19920229},  {"2/29/00", 20000229},
      {"2/29/93", {}},        {"4/31/93", {}},
      {"13/1/93", {}},        {"0/1/93", {}},
      {"1/0/93", {}},         {"1/2/1993", {}},
      {"1/2/9", {}},          {"123/1/93", {}},
      {"1-2-93", {}},         {"1/2/93X", {}},
      {"1 /2/93", {}},        {"", {}},
      {"SOON", {}},           {"//", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transfer::ReadPlayedDate(c.text), c.day) << '"' << c.text << '"';
}

// This reader differs from the one for stored dates in both directions: it takes a year of four
// digits, but refuses the leading blank that ReadPlayedDate accepts. The form with hyphens needs
// all its digits, so 1993-2-3 is no date.
TEST(PlayedDate, TakesACommandLineDateAsTheFileWritesItOrWithItsWholeYear) {
  const struct {
    const char* text;
    std::optional<DayNumber> day;
  } cases[] = {
      {"12/24/93", 19931224}, {"12/24/1993", 19931224}, {"1993-12-24", 19931224},
      {"1/1/2001", 20010101}, {"2024-02-29", 20240229}, {"2023-02-29", {}},
      {"1993-2-3", {}},       {"93-12-24", {}},         {"12/24/993", {}},
      {" 12/24/93", {}},      {"yesterday", {}},        {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transfer::ReadDateArgument(c.text), c.day) << '"' << c.text << '"';
}

// B is 20010101, H 19991231, D and G 19930102 and C 19920229. D and G are the same day, written
// alike, and keep the order they came in.
TEST(RecordSelection, LastPlayedSortsDatesNewestFirstThenOtherTextsInByteOrder) {
  const std::vector<UserFields> records = {
      Player("A", ""),       Player("B", "01/01/01"), Player("C", "02/29/92"),
      Player("D", "1/2/93"), Player("E", "SOON"),     Player("F", "2/29/93"),
      Player("G", "1/2/93"), Player("H", "12/31/99"),
  };
  transfer::RecordSelection byDate;
  // Column names are matched without regard to case.
  byDate.SortBy = transfer::SortKeyNamed("lastplayed");
  // 2/29/93 is no day, so it sorts as text, after "" and before "SOON".
  EXPECT_EQ(Names(transfer::SelectRecords(records, byDate)), "B|H|D|G|C|A|F|E");
  // The list's heading names the same column.
  byDate.SortBy = transfer::SortKeyNamed("Date");
  EXPECT_EQ(Names(transfer::SelectRecords(records, byDate)), "B|H|D|G|C|A|F|E");
}

// Numbers sort from the highest down, and so does the record's place in the file, while names go
// from A to Z. Equal values keep the file's order: BEN and DEE both have 60, and BEN comes first.
// The average is Cumulative / TimesPlayed, as 120 / 3 = 40 for ANN, and is 0 where nothing was
// played, so CY sorts above DEE's -45.
TEST(RecordSelection, SortsByEveryColumnOfTheListByItsHeadingOrName) {
  const std::vector<UserFields> records = {
      Player("ANN", "", 40, 120, 3),  // average 40
      Player("BEN", "", 60, 100, 1),  // average 100
      Player("CY", "", 50, 700, 0),   // times played 0: average 0
      Player("DEE", "", 60, -90, 2),  // average -45
  };
  const struct {
    const char* column;
    const char* order;
  } cases[] = {
      {"Average", "BEN|ANN|CY|DEE"},    {"AVERAGE", "BEN|ANN|CY|DEE"}, {"High", "BEN|DEE|CY|ANN"},
      {"HighScore", "BEN|DEE|CY|ANN"},  {"Plays", "ANN|DEE|BEN|CY"},   {"Record", "DEE|CY|BEN|ANN"},
      {"cumulative", "CY|ANN|BEN|DEE"}, {"Name", "ANN|BEN|CY|DEE"},
  };
  for (const auto& c : cases) {
    transfer::RecordSelection selection;
    selection.SortBy = transfer::SortKeyNamed(c.column);
    // An unknown name gives an empty key. Stopping here keeps the order from being compared when
    // no sort was set.
    ASSERT_TRUE(selection.SortBy) << c.column;
    EXPECT_EQ(Names(transfer::SelectRecords(records, selection)), c.order) << c.column;
  }
  // A name must match whole: part of one, two joined or one with a trailing blank gives no key.
  for (const char* unknown : {"Score", "Average Score", "", "Question "})
    EXPECT_FALSE(transfer::SortKeyNamed(unknown)) << unknown;
}

// A record without a readable date is dropped whatever the day, so CY and ANNA appear in no
// result. Both conditions must hold when a name is sought too: ANNA contains the part but has no
// date. With no sort key set, the file's order stays.
TEST(RecordSelection, PlayedBeforeKeepsOnlyDatesBeforeTheDayWithFind) {
  const std::vector<UserFields> records = {
      Player("ANN", "1/1/91"), Player("BEN", "12/31/92"), Player("CY", ""),
      Player("DEE", "1/1/93"), Player("ANNA", "ABC"),     Player("EVA", "06/06/68"),
  };
  // The selection holds only a pointer to this text, so the text must outlive it. Lower case finds
  // ANN, as the search ignores case.
  std::u32string part = U"ann";
  const struct {
    const std::u32string* find;
    DayNumber before;
    const char* kept;
  } cases[] = {
      {nullptr, 19930101, "ANN|BEN"},  // the day itself is not before
      {nullptr, 19930102, "ANN|BEN|DEE"},
      {nullptr, 19000101, ""},
      {nullptr, 20700101, "ANN|BEN|DEE|EVA"},  // 68 is 2068; no text that is no date
      {&part, 19930101, "ANN"},
  };
  for (const auto& c : cases) {
    transfer::RecordSelection selection;
    selection.NamePart = c.find;
    selection.PlayedBefore = c.before;
    EXPECT_EQ(Names(transfer::SelectRecords(records, selection)), c.kept) << c.before;
  }
}

TEST(ChangeListing, OneLineAChangedValueAndOneARemovedOrAddedRecord) {
  // The Ü of MÜLLER, byte 9A in the record, needs a locale that can write it. The last line of the
  // test puts "C" back for the tests that follow.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  UserFields ann = Player("ANN", "1/1/91", 40, 120, 3);
  UserFields annChanged = ann;
  annChanged.HighScore = 0;
  // The trailing blanks belong to the stored name. The listing keeps them and doubles the quotes
  // inside.
  annChanged.Name = "ANN \"Q\"                  ";
  UserFields muller = Player("M\x9aLLER", "", -5, 7, 1);
  const std::vector<UserFields> before = {ann, muller, muller};
  const std::vector<UserFields> after = {annChanged, muller};
  std::vector<transfer::RecordVersions> versions = transfer::MatchByPlace(before, after);
  // Records pair up by place, so the third one before has no partner and counts as removed. The
  // lines follow the order of the fields, not of the assignments above, and the equal second pair
  // gives none.
  EXPECT_EQ(transfer::ListChanges(versions),
            "record 1: Name \"ANN\" -> \"ANN \"\"Q\"\"                  \"\n"
            "record 1: HighScore 40 -> 0\n"
            "record 3: removed Name=\"MÜLLER\" LastPlayed=\"\" HighScore=-5 Cumulative=7 "
            "TimesPlayed=1 NextQuestion=0\n");
  transfer::ChangeCount count = transfer::CountChanges(versions);
  // The six values of the removed record are not counted as changed values.
  EXPECT_EQ(count.Values, 2);
  EXPECT_EQ(count.Removed, 1);
  EXPECT_EQ(count.Added, 0);

  // With the two sides swapped, the same surplus record is an added one.
  versions = transfer::MatchByPlace(after, before);
  EXPECT_EQ(transfer::ListChanges(versions),
            "record 1: Name \"ANN \"\"Q\"\"                  \" -> \"ANN\"\n"
            "record 1: HighScore 0 -> 40\n"
            "record 3: added Name=\"MÜLLER\" LastPlayed=\"\" HighScore=-5 Cumulative=7 "
            "TimesPlayed=1 NextQuestion=0\n");
  EXPECT_EQ(transfer::CountChanges(versions).Added, 1);
  // The same records give no line at all.
  EXPECT_EQ(transfer::ListChanges(transfer::MatchByPlace(before, before)), "");
  EXPECT_FALSE(transfer::CountChanges(transfer::MatchByPlace(before, before)).Any());
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace

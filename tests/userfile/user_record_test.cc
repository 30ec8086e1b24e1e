// The record's byte layout, read and written.
#include "userfile/user_record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/players.h"
#include "support/record_bytes.h"

namespace {

// The copy has no bounds check, so `bytes` must be no longer than `record.Bytes`.
UserRecord ToRecord(const std::vector<unsigned char>& bytes) {
  UserRecord record;
  std::copy(bytes.begin(), bytes.end(), record.Bytes.begin());
  return record;
}

// The two records differ where decoding normalises: a stored name length of 200 is expected back
// as a 25-character name. The length bytes of `expected` are not compared, only its texts and
// numbers.
struct DecodeCase {
  const char* what;
  TestRecord record;    // as stored
  TestRecord expected;  // its fields as decoded
};

TEST(UserRecord, DecodesEachFieldFromItsOffset) {
  // Parentheses matter here: braces would build a two-character string from 25 and 'Q'.
  const std::string allCells(25, 'Q');
  const DecodeCase cases[] = {
      {"plain record", Smith, Smith},
      {"name length above 25 takes all 25 cells",
       {.name = allCells, .nameLength = 200},
       {.name = allCells}},
      {"name length 0 is the empty name", {.name = "GHOST", .nameLength = 0}, {}},
      {"date length 9 reads the 8 cells",
       {.date = "12/31/99", .dateLength = 9},
       {.date = "12/31/99"}},
      {"date length 255 reads the 8 cells",
       {.date = "ABCDEFGH", .dateLength = 255},
       {.date = "ABCDEFGH"}},
      {"FF FF is -1", {.timesPlayed = -1}, {.timesPlayed = -1}},
      {"extremes of the 16-bit and 32-bit fields",
       {"", 32767, -32768, -1, "", INT32_MIN},
       {"", 32767, -32768, -1, "", INT32_MIN}},
      {"one million", {.cumulative = 1000000}, {.cumulative = 1000000}},
  };
  for (const auto& c : cases) {
    // Names the case in any failure below, since the EXPECT checks carry on to the next one.
    SCOPED_TRACE(c.what);
    UserFields f = DecodeRecord(ToRecord(RecordBytes(c.record)));
    EXPECT_EQ(f.Name.View(), c.expected.name);
    EXPECT_EQ(f.TimesPlayed, c.expected.timesPlayed);
    EXPECT_EQ(f.HighScore, c.expected.highScore);
    EXPECT_EQ(f.NextQuestion, c.expected.nextQuestion);
    EXPECT_EQ(f.LastPlayed.View(), c.expected.date);
    EXPECT_EQ(f.Cumulative, c.expected.cumulative);
  }
}

TEST(UserRecord, CumulativeBytesAreLittleEndian) {
  auto bytes = RecordBytes({});
  // Lowest byte first: 0x40 + 0x42 * 256 + 0x0F * 65536 = 64 + 16896 + 983040 = 1000000.
  bytes[41] = 0x40, bytes[42] = 0x42, bytes[43] = 0x0F, bytes[44] = 0x00;
  EXPECT_EQ(DecodeRecord(ToRecord(bytes)).Cumulative, 1000000);
}

TEST(UserRecord, EncodeWritesEveryByteAndTheCellsATextKeptBehindIt) {
  // Read from a record of 0xAA bytes, each text keeps the record's cells:
  // assigning a shorter text leaves those behind it as they were.
  UserFields f = DecodeRecord(ToRecord(std::vector<unsigned char>(45, 0xAA)));
  f.Name = "BOB";
  f.LastPlayed = "1/2";
  f.TimesPlayed = -1;
  // Two different bytes, so writing them in the wrong order would show; -1 above could not tell,
  // being FF FF either way.
  f.HighScore = 0x1234;
  f.NextQuestion = 7;
  f.Cumulative = 1000000;
  UserRecord record = EncodeRecord(f);

  // Starting from 0xAA leaves the unassigned cells expected as they were read: 4 to 25 behind
  // "BOB" and 36 to 40 behind "1/2". All other bytes are overwritten below.
  std::vector<unsigned char> expected(45, 0xAA);
  expected[0] = 3, expected[1] = 'B', expected[2] = 'O', expected[3] = 'B';
  expected[26] = 0xFF, expected[27] = 0xFF;
  expected[28] = 0x34, expected[29] = 0x12;
  expected[30] = 7, expected[31] = 0;
  expected[32] = 3, expected[33] = '1', expected[34] = '/', expected[35] = '2';
  expected[41] = 0x40, expected[42] = 0x42, expected[43] = 0x0F, expected[44] = 0x00;
  EXPECT_EQ(std::vector<unsigned char>(record.Bytes.begin(), record.Bytes.end()), expected);

  // Fields made afresh hold nothing behind their texts.
  UserFields fresh;
  fresh.Name = "BOB";
  const UserRecord clean = EncodeRecord(fresh);
  // Of the 45 bytes, the first 4 hold the length and "BOB"; the other 41 must be zero, numbers and
  // date length included.
  EXPECT_EQ(std::count(clean.Bytes.begin() + 4, clean.Bytes.end(), 0), 41);
}

TEST(UserRecord, OverlongLengthBytesAreWrittenBackAsTheCapacity) {
  // Decoding cuts the lengths 200 and 77 to 25 and 8, so a round trip changes these two bytes
  // instead of restoring them.
  UserRecord record = EncodeRecord(DecodeRecord(ToRecord(RecordBytes(
      {.name = std::string(25, 'X'), .date = "ABCDEFGH", .nameLength = 200, .dateLength = 77}))));
  EXPECT_EQ(record.Bytes[0], 25);
  EXPECT_EQ(record.Bytes[32], 8);
}

TEST(ShortString, AssignKeepsTheFirstCapacityCharacters) {
  // Ten characters go into eight cells, so the last two are dropped without an error.
  ShortString<8> date("12/31/1999");
  EXPECT_EQ(date.View(), "12/31/19");
  date.Assign("");
  EXPECT_TRUE(date.Empty());
}

}  // namespace

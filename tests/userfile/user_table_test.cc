// The table's slots: decoded from the loaded bytes when reached, kept where
// they are as more room is made, and the bytes let go once every record has
// been reached.
#include "userfile/user_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/described_fields.h"
#include "support/players.h"
#include "support/record_bytes.h"

namespace {

TEST(UserTable, SlotsComeFromTheLoadedBytesAsReachedAndStayAsChanged) {
  const auto players = NumberedPlayers(3, PlayerTexts::Short);
  const auto bytes = FileBytes(players);
  auto loaded = std::make_shared<const ByteBuffer>(bytes.begin(), bytes.end());
  UserTable table;
  table.TakeLoaded(loaded);
  const auto expected = DescribeRecords(players);

  table[2].HighScore = 1234;
  table[2].Deleted = 1;
  EXPECT_EQ(loaded.use_count(), 2) << "records 1 and 3 are still to be decoded";
  // Room beyond the loaded records (as an import fills it) keeps what was
  // reached; the new slots hold empty fields.
  table[5].Name = "NEW";
  EXPECT_EQ(table[2].HighScore, 1234);
  EXPECT_EQ(table[2].Deleted, 1);
  EXPECT_EQ(DescribeFields(table[4]), DescribeFields(UserFields{}));
  EXPECT_EQ(DescribeFields(table[1]), expected[0]);
  EXPECT_EQ(DescribeFields(table[3]), expected[2]);
  // An untouched record encodes as it was loaded, the cells behind its short
  // texts included.
  const UserRecord third = EncodeRecord(table[3]);
  EXPECT_EQ(std::vector<unsigned char>(third.Bytes.begin(), third.Bytes.end()),
            std::vector<unsigned char>(bytes.begin() + 2 * RecordSize, bytes.end()));
  EXPECT_EQ(table[3].Deleted, 0);
  EXPECT_EQ(loaded.use_count(), 1) << "every loaded record is decoded: the bytes are let go";

  // A load starts the table afresh; bytes after the last whole record are
  // not a slot's.
  table.TakeLoaded(
      std::make_shared<const ByteBuffer>(bytes.begin(), bytes.begin() + RecordSize + 7));
  EXPECT_EQ(DescribeFields(table[1]), expected[0]);
  EXPECT_EQ(table.RecordCount, 1);
}

// Room is made as slots are reached, in blocks: a slot reached stays where
// it is, with what it holds, while the table fills to its limit, and the
// records on either side of a block's edge decode as they were loaded.
TEST(UserTable, ASlotStaysWhereItIsWhileTheTableFillsToItsLimit) {
  const auto players = NumberedPlayers(40, PlayerTexts::Full);
  const auto bytes = FileBytes(players);
  UserTable table;
  table.TakeLoaded(std::make_shared<const ByteBuffer>(bytes.begin(), bytes.end()));
  const auto expected = DescribeRecords(players);

  UserSlot& second = table[2];
  second.HighScore = 4321;
  for (int slot = 41; slot <= MaxUsers; ++slot) table[slot].Name = "NEW";
  EXPECT_EQ(&table[2], &second);
  EXPECT_EQ(second.HighScore, 4321);
  for (int slot : {1, 31, 32, 33, 34, 40})
    EXPECT_EQ(DescribeFields(table[slot]), expected[static_cast<size_t>(slot - 1)]) << slot;
  for (int slot : {41, 64, 65, MaxUsers}) EXPECT_EQ(table[slot].Name.View(), "NEW") << slot;
}

TEST(UserTable, TakenRecordsReplaceTheLoadedOnesUnmarkedWithNothingBehindTheirTexts) {
  const auto bytes = FileBytes(NumberedPlayers(3, PlayerTexts::Short));
  auto loaded = std::make_shared<const ByteBuffer>(bytes.begin(), bytes.end());
  UserTable table;
  table.TakeLoaded(loaded);
  table[1].Deleted = 1;
  UserFields taken;
  taken.Name = "NEW";
  taken.HighScore = 7;
  table.TakeRecords({taken, taken});
  EXPECT_EQ(table.RecordCount, 2);
  EXPECT_EQ(loaded.use_count(), 1) << "the loaded bytes are no longer the table's";
  for (int slot = 1; slot <= 2; ++slot) {
    EXPECT_EQ(DescribeFields(table[slot]), DescribeFields(taken));
    EXPECT_EQ(table[slot].Deleted, 0);
    const UserRecord record = EncodeRecord(table[slot]);
    EXPECT_EQ(std::count(record.Bytes.begin() + 4, record.Bytes.begin() + 26, 0), 22);
  }
}

}  // namespace

// Byte-level encoding of one user record. All integers are little-endian.
#include "userfile/user_record.h"

#include <string_view>
#include <type_traits>

namespace {

// Bytes are taken from the highest offset down, each pushing the earlier ones up by eight bits, so
// 0x34 0x12 reads as 0x1234. Gathering in the unsigned type and converting last lets FF FF come
// out as -1.
template <typename Int>
Int ReadLittleEndian(const UserRecord& record, int offset) {
  using Unsigned = std::make_unsigned_t<Int>;
  Unsigned value = 0;
  for (int i = sizeof(Int) - 1; i >= 0; --i) {
    value = static_cast<Unsigned>((value << 8) | record.Bytes[offset + i]);
  }
  return static_cast<Int>(value);
}

template <typename Int>
void WriteLittleEndian(Int value, UserRecord& record, int offset) {
  // Unsigned bits make each right shift bring in zeros, so a negative value splits into its two's
  // complement bytes: -2 as int16_t is stored as FE FF.
  auto bits = static_cast<std::make_unsigned_t<Int>>(value);
  for (size_t i = 0; i < sizeof(Int); ++i) {
    record.Bytes[offset + i] = static_cast<uint8_t>(bits & 0xFF);
    bits = static_cast<decltype(bits)>(bits >> 8);
  }
}

template <int Capacity>
ShortString<Capacity> ReadText(const UserRecord& record, int lengthOffset) {
  ShortString<Capacity> text;
  // The length byte is passed on as stored, even when it exceeds Capacity; bringing it down to the
  // capacity is left to AssignCells.
  text.AssignCells(reinterpret_cast<const char*>(&record.Bytes[lengthOffset + 1]),
                   record.Bytes[lengthOffset]);
  return text;
}

template <int Capacity>
void WriteText(const ShortString<Capacity>& text, UserRecord& record, int lengthOffset) {
  record.Bytes[lengthOffset] = static_cast<uint8_t>(text.Length());
  const auto& cells = text.Cells();
  // The loop runs to Capacity, not to the text's length, so the cells behind a short text return
  // to the record unchanged.
  for (int i = 0; i < Capacity; ++i) record.Bytes[lengthOffset + 1 + i] = cells[i];
}

}  // namespace

UserFields DecodeRecord(const UserRecord& record) {
  using namespace record_layout;
  UserFields fields;
  fields.Name = ReadText<NameCapacity>(record, NameLength);
  fields.TimesPlayed = ReadLittleEndian<int16_t>(record, TimesPlayed);
  fields.HighScore = ReadLittleEndian<int16_t>(record, HighScore);
  fields.NextQuestion = ReadLittleEndian<int16_t>(record, NextQuestion);
  fields.LastPlayed = ReadText<DateCapacity>(record, DateLength);
  fields.Cumulative = ReadLittleEndian<int32_t>(record, Cumulative);
  return fields;
}

UserRecord EncodeRecord(const UserFields& fields) {
  using namespace record_layout;
  // The writes below cover all 45 bytes without overlap: 26 for the name, three times 2, 9 for the
  // date and 4 for the total.
  UserRecord record;
  WriteText(fields.Name, record, NameLength);
  WriteLittleEndian(fields.TimesPlayed, record, TimesPlayed);
  WriteLittleEndian(fields.HighScore, record, HighScore);
  WriteLittleEndian(fields.NextQuestion, record, NextQuestion);
  WriteText(fields.LastPlayed, record, DateLength);
  WriteLittleEndian(fields.Cumulative, record, Cumulative);
  return record;
}

int16_t AverageScore(int32_t cumulative, int16_t timesPlayed) {
  // The file may hold any pair of values; a record never played shows 0.
  if (cumulative == 0 || timesPlayed == 0) return 0;
  // In 64 bits, the one quotient that overflows 32 (-2147483648 / -1) is defined.
  int64_t quotient = static_cast<int64_t>(cumulative) / timesPlayed;
  // A quotient beyond 16 bits wraps instead of being capped: 70000 over 1 gives 4464.
  return static_cast<int16_t>(static_cast<uint16_t>(quotient & 0xFFFF));
}

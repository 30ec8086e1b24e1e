// One player record as the user file holds it: 45 bytes, no gaps, integers
// little-endian two's complement. The byte offsets are named once here; the
// rest of the program only sees decoded fields.
#pragma once

#include <array>
#include <cstdint>

#include "userfile/short_string.h"

constexpr int RecordSize = 45;
constexpr int NameCapacity = 25;
constexpr int DateCapacity = 8;

using NameText = ShortString<NameCapacity>;
using DateText = ShortString<DateCapacity>;

// The record in its file form, exactly the bytes that are read and written.
struct UserRecord {
  std::array<uint8_t, RecordSize> Bytes{};
};

namespace record_layout {
constexpr int NameLength = 0;  // length byte, then 25 cells
constexpr int NameCells = 1;
constexpr int TimesPlayed = 26;
constexpr int HighScore = 28;
constexpr int NextQuestion = 30;
constexpr int DateLength = 32;  // length byte, then 8 cells
constexpr int DateCells = 33;
constexpr int Cumulative = 41;
}  // namespace record_layout

// The six fields of a record, decoded.
struct UserFields {
  NameText Name;
  int16_t TimesPlayed = 0;
  int16_t HighScore = 0;
  int16_t NextQuestion = 0;
  DateText LastPlayed;
  int32_t Cumulative = 0;
};

// Reads the fields out of a record. A length byte above a text's capacity is
// taken as the capacity. Each text keeps all of its cells, so the record's
// bytes behind a short text come back when it is encoded again.
UserFields DecodeRecord(const UserRecord& record);

// The record that holds the fields: every byte, the cells behind a short
// text being those the text keeps.
UserRecord EncodeRecord(const UserFields& fields);

// The average score that the record screen and the listing show: Cumulative
// over TimesPlayed, truncated toward zero, as its low 16 bits. 0 when
// Cumulative is 0, and when TimesPlayed is 0. The file does not store it.
int16_t AverageScore(int32_t cumulative, int16_t timesPlayed);

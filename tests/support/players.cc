/*
 * Generates lists of test records by formula, so the same index gives the same record in every
 * run.
 */
#include "support/players.h"

#include <string>

std::vector<TestRecord> NumberedPlayers(int count, PlayerTexts texts) {
  std::vector<TestRecord> out;
  for (int i = 1; i <= count; ++i) {
    const bool full = texts == PlayerTexts::Full;
    TestRecord r{"PLAYER " + std::to_string(i),
                 static_cast<int16_t>(i),
                 static_cast<int16_t>(10 * i),
                 static_cast<int16_t>(i + 100),
                 (full ? "01/01/9" : "1/1/9") + std::to_string(i % 10),
                 1000 * i};
    if (full) {
      // Padding to 25 fills the name cell; "01/01/9" plus one digit fills the 8 of the date.
      r.name.resize(25, ' ');
    } else {
      r.filler = static_cast<unsigned char>('a' + i % 26);
    }
    out.push_back(r);
  }
  return out;
}

std::vector<TestRecord> ExtremePlayers() {
  std::vector<TestRecord> out;
  const int16_t small[] = {-32768, 32767, -1, 0};
  const int32_t large[] = {-2147483647 - 1, 2147483647, -1, 0};
  for (int i = 0; i < 500; ++i) {
    TestRecord r;
    // The bytes run on from record to record: record 0 holds 0 to 24, record 1 holds 25 to 49.
    for (int k = 0; k < 25; ++k) r.name += static_cast<char>((i * 25 + k) % 256);
    // Two records in five claim more than the 25 bytes of the cell, with 255 or 26; the rest claim
    // 0 to 25.
    r.nameLength = i % 5 == 0 ? 255 : i % 5 == 1 ? 26 : i % 26;
    for (int k = 0; k < 8; ++k) r.date += static_cast<char>((i * 8 + k + 128) % 256);
    r.dateLength = i % 3 == 0 ? 9 + i % 200 : i % 9;
    r.highScore = small[i % 4];
    r.timesPlayed = small[(i + 1) % 4];
    r.nextQuestion = small[(i + 2) % 4];
    r.cumulative = large[(i + 3) % 4];
    r.filler = static_cast<unsigned char>(i);
    out.push_back(r);
  }
  return out;
}

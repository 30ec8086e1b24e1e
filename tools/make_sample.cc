// Writes the bundled sample user file: twenty players chosen to show what the
// editor meets in real files. Usage: make_sample OUTPUT-FILE
#include <cstdio>
#include <cstring>

#include "userfile/user_record.h"

namespace {

struct SamplePlayer {
  const char* name;
  const char* lastPlayed;
  int16_t timesPlayed;
  int16_t highScore;
  int16_t nextQuestion;
  int32_t cumulative;
};

constexpr SamplePlayer Players[] = {
    {"ALICE WONDER", "12/24/93", 42, 980, 311, 31500},
    {"BOB", "1/2/93", 7, 150, 58, 1000},
    {"CHARLOTTE DE LA FONTAINE", "03/15/94", 120, 2500, 1201, 210000},
    {"DAVE", "", 0, 0, 1, 0},                        // never played
    {"EVE", "7/7/92", 1, 32767, 2, 100000},          // average beyond 16 bits
    {"FRANK N. STEIN", "10/31/93", -1, -5, -1, -7},  // negative values
    {"GRACE", "11/11/93", 2, 12, 4, -7},
    {"HAL 9000", "01/01/01", 32767, 32767, 32767, 2147483647},
    {"IRENE", "02/29/92", 3, 75, 12, 225},
    {"JO", "5/5/95", 0, 40, 6, 500},                          // a score but no games: no average
    {"KARL-HEINZ M\x81LLER", "06/06/94", 15, 310, 77, 3100},  // code page 437 u-umlaut
    {"LENA", "9/9/99", 8, 88, 30, 640},
    {"MALLORY", "4/1/93", -32768, -32768, -32768, -2147483647 - 1},
    {"NIALL O'BRIEN", "08/08/88", 25, 444, 150, 9999},
    {"OLIVIA", "3/3/93", 5, 99, 20, 400},
    {"PETER PIPER PICKED A PECK", "12/12/92", 60, 1200, 600, 48000},
    {"QUINN", "1/1/94", 9, 101, 45, 909},
    {"ROSA", "2/2/94", 11, 210, 55, 2200},
    {"SAM", "7/4/76", 100, 999, 999, 1000000},
    {"ZOE", "12/31/99", 4, 60, 16, 180},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample OUTPUT-FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  int number = 0;
  for (const SamplePlayer& p : Players) {
    ++number;
    UserFields fields;
    fields.Name = p.name;
    fields.LastPlayed = p.lastPlayed;
    fields.TimesPlayed = p.timesPlayed;
    fields.HighScore = p.highScore;
    fields.NextQuestion = p.nextQuestion;
    fields.Cumulative = p.cumulative;
    UserRecord record = EncodeRecord(fields);
    // Player 16 carries a length byte above the name's capacity, as files
    // written by other tools sometimes do; it reads as all 25 cells.
    if (number == 16) record.Bytes[record_layout::NameLength] = 200;
    std::fwrite(record.Bytes.data(), 1, record.Bytes.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// A write-back in a loop, for a test that kills it at any moment: loads
// QUIZMAR.USR in the current folder, then sets the first record's high
// score to 1 or 2 by turns and writes the table back, again and again,
// until it is killed. With "shrink" after the event's name, it marks the
// first record deleted and sets the second one's high score to 2 every
// other round, so the file's length changes too.
// Signals the event named on its command line once the first write-back is
// done; says on standard error why it stops, if it does.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "userfile/record_fields.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return 2;
  const bool shrink = argc == 3;
  HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  auto table = std::make_unique<UserTable>();
  UserFile file;
  LoadResult loaded = LoadUserFile(file, *table);
  if (loaded.Outcome != LoadOutcome::Loaded) {
    std::fprintf(stderr, "write_back_loop: load: %s\n", loaded.Failure.Detail.c_str());
    return 3;
  }
  for (int round = 0;; ++round) {
    if (shrink) {
      (*table)[1].Deleted = static_cast<uint8_t>(round % 2);
      SetNumber((*table)[2], FieldId::HighScore, 1 + round % 2);
    } else {
      SetNumber((*table)[1], FieldId::HighScore, 1 + round % 2);
    }
    table->Modified = true;
    WriteBackResult written = WriteUserTable(file, *table, WriteBackMode::OverwriteAnyway);
    if (written.Outcome != WriteBackOutcome::Written) {
      std::fprintf(stderr, "write_back_loop: write-back: outcome %d: %s\n",
                   static_cast<int>(written.Outcome), written.Failure.Detail.c_str());
      return 4;
    }
    if (round == 0 && started != nullptr) SetEvent(started);
  }
}

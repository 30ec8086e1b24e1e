// Loads QUIZMAR.USR from the current folder, marks every third record
// deleted and writes the table back: one write-back for the fault tests to
// kill at each of its steps. Exits with the run-time error number, 0 if none,
// or InterruptedStatus when SIGUSR1 stopped it, as Ctrl-Break would.
#include <csignal>

#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace {
constexpr int InterruptedStatus = 200;
StopFlag Stop = 0;
void OnStop(int) {
  Stop = 1;
}
}  // namespace

int main() {
  std::signal(SIGUSR1, OnStop);
  UserFile file(UserFileName, false, &Stop);
  UserTable table;
  LoadResult loaded = LoadUserFile(file, table);
  if (loaded.Outcome == LoadOutcome::Interrupted) return InterruptedStatus;
  if (loaded.Failure.Failed()) return loaded.Failure.ErrorNumber;
  for (int slot = 3; slot <= table.RecordCount; slot += 3) table[slot].Deleted = 1;
  WriteBackResult written = WriteUserTable(file, table, WriteBackMode::CompareFirst);
  if (written.Outcome == WriteBackOutcome::Interrupted) return InterruptedStatus;
  return written.Failure.ErrorNumber;
}

// Loads QUIZMAR.USR from the current folder, marks every third record
// deleted and writes the table back: one write-back for the fault tests to
// kill at each of its steps. Exits with the run-time error number, 0 if none.
#include "userfile/user_file.h"
#include "userfile/user_table.h"

int main() {
  if (LoadResult r = LoadUserFile(); r.Failure.Failed()) return r.Failure.ErrorNumber;
  for (int slot = 3; slot <= RecordCount; slot += 3) UserTable[slot].Deleted = 1;
  return WriteUserTable(WriteBackMode::CompareFirst).Failure.ErrorNumber;
}

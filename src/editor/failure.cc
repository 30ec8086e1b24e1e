// The failure path: the run-time error stop, and the Ctrl-Break ending for a
// file operation that was interrupted.
#include "editor/failure.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"

void CheckIo(const IoResult& result) {
  if (result.Failed()) RuntimeErrorStop(result);
}

void CheckIo(const LoadResult& result) {
  if (result.Outcome == LoadOutcome::Interrupted) console::BreakStop();
  CheckIo(result.Failure);
}

void CheckIo(const WriteBackResult& result) {
  if (result.Outcome == WriteBackOutcome::Interrupted) console::BreakStop();
  CheckIo(result.Failure);
}

void RuntimeErrorStop(const IoResult& result) {
  // Pending output reaches the terminal first; the report then stays
  // readable in the shell.
  console::CloseConsole();
  // A report to a closed pipe must still end with the error number.
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("Runtime error %03d at %04X:%04X.\r\n", result.ErrorNumber, result.Place.Segment,
              result.Place.Offset);
  std::fflush(stdout);
  if (!result.Detail.empty()) std::fprintf(stderr, "usredit: %s\n", result.Detail.c_str());
  std::exit(result.ErrorNumber & 0xFF);
}

// The failure path: the run-time error stop, and the Ctrl-Break ending for a
// file operation that was interrupted.
#include "editor/failure.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"

void CheckIo(const IoResult& result) {
  if (result.Failed()) RuntimeErrorStop(result);
}

void CheckIo(const LoadResult& result) {
  if (result.Outcome == LoadOutcome::Interrupted) BreakStop();
  CheckIo(result.Failure);
}

void CheckIo(const WriteBackResult& result) {
  if (result.Outcome == WriteBackOutcome::Interrupted) BreakStop();
  CheckIo(result.Failure);
}

void BreakStop() {
  // The console ends the program at its next write once a break is pending,
  // giving the terminal back the way it does for the key.
  console::RequestBreak();
  console::WriteText("");
  console::CloseConsole();
  std::exit(console::BreakExitStatus);
}

void RuntimeErrorStop(const IoResult& result) {
  // Pending output reaches the terminal first; the report then stays
  // readable in the shell.
  console::CloseConsole();
  std::printf("Runtime error %03d at %04X:%04X.\r\n", result.ErrorNumber, result.Place.Segment,
              result.Place.Offset);
  std::fflush(stdout);
  if (!result.Detail.empty()) std::fprintf(stderr, "usredit: %s\n", result.Detail.c_str());
  std::exit(result.ErrorNumber & 0xFF);
}

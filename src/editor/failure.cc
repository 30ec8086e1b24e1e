// The failure path: failed checks and interrupted file operations as the
// end of the run, and the last words that main writes for them.
#include "editor/failure.h"

#include <cstdio>

#include "editor/exit_status.h"
#include "editor/sentences.h"
#include "editor/standard_streams.h"

MaybeEnd CheckIo(const IoResult& result) {
  if (result.Failed()) return RunEnd::ByFailure(result);
  return std::nullopt;
}

MaybeEnd CheckIo(const LoadResult& result) {
  // What the load did besides (old records put back) is said first, before
  // the editor takes the terminal, so that it stays in the shell.
  if (!result.Notice.empty()) Say(result.Notice);
  if (result.Outcome == LoadOutcome::Interrupted) return RunEnd::ByBreak();
  return CheckIo(result.Failure);
}

MaybeEnd CheckIo(const WriteBackResult& result) {
  if (result.Outcome == WriteBackOutcome::Interrupted) return RunEnd::ByBreak();
  return CheckIo(result.Failure);
}

int RuntimeErrorStop(const IoResult& result, ReportStream stream) {
  // A report to a closed pipe must still end with the error number.
  IgnoreBrokenPipes();
  std::FILE* to = stream == ReportStream::StandardOutput ? stdout : stderr;
  char line[48];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", result.ErrorNumber,
                result.Place.Segment, result.Place.Offset);
  WriteStreamText(to, line);
  std::fflush(to);
  if (!result.Detail.empty()) Say(result.Detail);
  if (!result.Aftermath.empty()) Say(result.Aftermath);
  return result.ErrorNumber & 0xFF;
}

int FinishRun(const RunEnd& end, ReportStream stream) {
  switch (end.Kind) {
    case RunEnd::How::Status:
      return end.Status;
    case RunEnd::How::Break:
      // The screen that showed "^C" is gone with the terminal's alternate
      // screen; the shell shows it again. A file or a pipe (an import's
      // log) is data, not a screen: it gets nothing.
      if (StreamIsTerminal(stdout)) {
        WriteStreamText(stdout, "^C\r\n");
        std::fflush(stdout);
      }
      return exit_status::Break;
    case RunEnd::How::RuntimeError:
      return RuntimeErrorStop(end.Failure, stream);
  }
  return end.Status;
}

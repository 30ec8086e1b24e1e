// Measures usredit against peers on the same 500-record file in the same
// run, round by round, the two programs one after the other in each round:
//
// - on the screen, against hexedit, each in an 80 x 25 pseudo-terminal:
//   the time to the first complete screen on a file that has settled (left
//   alone longer than the load's settle window) and on a file written just
//   before (the difference is the load's settle wait); memory at the first
//   screen (private dirty pages, also in the C locale, where no locale is
//   loaded; PSS; peak RSS); the bytes sent for it and
//   for each step (a record step for us, a Page Down for the peer) beside
//   the cells that really changed and the bytes a minimal update of them
//   needs; write() calls per step; processor time while idle; and the
//   instructions of a run to the first screen (callgrind, when valgrind is
//   there);
// - on the command line, against the plainest program that moves the same
//   bytes: --export (CSV and JSON) against cat of the user file, --import
//   (CSV and JSON) against dd copying the import file and flushing the copy
//   to disk (conv=fsync), as the import flushes; and the peak memory of an
//   import of 60 KB against one of 16 MiB.
//
//   terminal_bench [rounds] [idle-seconds] [usredit-binary]
//
// Each figure is the median of its rounds. It fails (status 1) when
// usredit's step takes more than StepBoundRatio times the smallest update,
// or when the 16 MiB import needs more than ImportGrowthBoundKiB more memory
// than the 60 KB one.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "command_runs.h"
#include "figures.h"
#include "screen_rounds.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "userfile/load_rules.h"

namespace {

constexpr double StepBoundRatio = 1.3;
constexpr double ImportGrowthBoundKiB = 1024;
constexpr int InstructionRuns = 3;
const char* const Hexedit = "/usr/bin/hexedit";
const char* const Valgrind = "/usr/bin/valgrind";

// Waits until the file was last changed longer ago than the load's settle
// window, so that a load takes it at once.
void WaitUntilSettled(const std::string& path) {
  for (;;) {
    struct stat info;
    struct timespec now;
    if (stat(path.c_str(), &info) != 0) return;
    clock_gettime(CLOCK_REALTIME, &now);
    long long ageMs = (static_cast<long long>(now.tv_sec) - info.st_ctim.tv_sec) * 1000 +
                      (now.tv_nsec - info.st_ctim.tv_nsec) / 1000000;
    long long left = StillMs + 10 - ageMs;
    if (left <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
}

ScreenProgram Ours(const std::string& binary) {
  return {"usredit",
          {binary},
          [](const PtyTerminal& t) { return t.RowText(15).find("F10-File") != std::string::npos; },
          [](PtyTerminal& t) { t.SendFunctionKey(7); },
          [](const PtyTerminal& t, int n) {
            return t.RowText(12).find("Record #" + std::to_string(n + 1) + " ") !=
                   std::string::npos;
          },
          "\x1b"};
}

ScreenProgram Peer() {
  auto shown = [](const PtyTerminal& t) {
    return t.RowText(25).find("QUIZMAR.USR") != std::string::npos;
  };
  return {"hexedit",
          {Hexedit, "QUIZMAR.USR"},
          shown,
          [](PtyTerminal& t) { t.SendKey(VTERM_KEY_PAGEDOWN); },
          [shown](const PtyTerminal& t, int) { return shown(t); },
          "\x03"};
}

struct CommandFigures {
  Series exportCsvMs, catForCsvMs, exportJsonMs, catForJsonMs, importCsvMs, ddCsvMs, importJsonMs,
      ddJsonMs, smallImportKiB, largeImportKiB;
};

// Adds the run's time to the series; false (and why) if it failed.
bool Timed(const std::vector<std::string>& argv, const std::string& folder, Series& ms,
           Series* peakKiB = nullptr) {
  TimedRun run = RunTimed(argv, folder);
  if (run.status != 0) {
    std::fprintf(stderr, "%s failed (%d): %s\n", argv[0].c_str(), run.status,
                 run.errorText.c_str());
    return false;
  }
  ms.push_back(run.ms);
  if (peakKiB != nullptr) peakKiB->push_back(static_cast<double>(run.peakKiB));
  return true;
}

// A run of ours and one of the peer, one after the other, the peer first
// in every other round, so that neither always has the warmer start.
bool Paired(int round, const std::function<bool()>& ours, const std::function<bool()>& peer) {
  return round % 2 == 0 ? peer() && ours() : ours() && peer();
}

// One import, on a settled file, with its peer: a copy of its input that is
// flushed to disk (none when copyMs is null).
bool ImportRound(int round, const std::string& binary, const std::string& folder,
                 const std::string& input, Series& importMs, Series* copyMs, Series* peakKiB) {
  auto import = [&] {
    WaitUntilSettled(folder + "/QUIZMAR.USR");
    return Timed({binary, "--import=" + input}, folder, importMs, peakKiB);
  };
  if (copyMs == nullptr) return import();
  return Paired(round, import, [&] {
    return Timed({"/bin/dd", "if=" + input, "of=copy", "bs=64K", "conv=fsync", "status=none"},
                 folder, *copyMs);
  });
}

bool CommandRound(int round, const std::string& binary, const std::string& folder,
                  CommandFigures& f) {
  WaitUntilSettled(folder + "/QUIZMAR.USR");
  auto cat = [&](Series* ms) {
    return [&folder, ms] { return Timed({"/bin/cat", "QUIZMAR.USR"}, folder, *ms); };
  };
  auto exported = [&](const char* format, Series* ms) {
    return [&binary, &folder, format, ms] {
      return Timed({binary, std::string("--export=") + format}, folder, *ms);
    };
  };
  Series largeMs;
  return Paired(round, exported("csv", &f.exportCsvMs), cat(&f.catForCsvMs)) &&
         Paired(round, exported("json", &f.exportJsonMs), cat(&f.catForJsonMs)) &&
         ImportRound(round, binary, folder, "players.csv", f.importCsvMs, &f.ddCsvMs, nullptr) &&
         ImportRound(round, binary, folder, "players.json", f.importJsonMs, &f.ddJsonMs,
                     &f.smallImportKiB) &&
         ImportRound(round, binary, folder, "padded.json", largeMs, nullptr, &f.largeImportKiB);
}

// The import files: the file's own export, 60 KB in JSON, and the same
// padded with blanks to just under the import's 16 MiB limit.
bool WriteImportFiles(const std::string& binary, const std::string& folder) {
  for (const char* format : {"csv", "json"}) {
    ProgramRun run = RunProgram({binary, std::string("--export=") + format}, folder);
    if (run.status != 0) {
      std::fprintf(stderr, "--export=%s failed: %s\n", format, run.err.c_str());
      return false;
    }
    WriteText(folder + "/players." + format, run.out);
    if (std::string(format) == "json") {
      std::string padded = run.out;
      padded.insert(padded.find('[') + 1, 16 * 1024 * 1024 - 4096 - run.out.size(), ' ');
      WriteText(folder + "/padded.json", padded);
    }
  }
  return true;
}

void PrintScreenTable(int rounds, int idleSeconds, bool havePeer, const ScreenFigures& us,
                      const ScreenFigures& them) {
  std::printf(
      "On the screen: 500-record file, 80 x 25 xterm-256color terminal, median of %d rounds%s\n\n",
      rounds, havePeer ? "" : " (hexedit not installed: no peer figures)");
  PrintTableHead("usredit", "hexedit");
  PrintRow("start to first screen, settled file", us.startMs, them.startMs, "ms");
  PrintRow("start to first screen, file just written", us.freshStartMs, them.freshStartMs, "ms");
  Series settle;
  for (size_t i = 0; i < us.freshStartMs.size() && i < us.startMs.size(); ++i)
    settle.push_back(us.freshStartMs[i] - us.startMs[i]);
  PrintRow("  of which the load's settle wait", settle, {}, "ms");
  PrintRow("private dirty memory at the first screen", us.privateDirtyKiB, them.privateDirtyKiB,
           "KiB");
  PrintRow("  the same in the C locale (none to load)", us.cLocalePrivateDirtyKiB,
           them.cLocalePrivateDirtyKiB, "KiB");
  PrintRow("PSS at the first screen", us.pssKiB, them.pssKiB, "KiB");
  PrintRow("peak RSS at the first screen (VmHWM)", us.startPeakKiB, them.startPeakKiB, "KiB");
  PrintRow("instructions, start to first screen and quit", us.instructions, them.instructions, "M");
  PrintRow("bytes sent for the first screen", us.startBytes, them.startBytes, "bytes");
  PrintRow("bytes sent per step (F7 / Page Down)", us.stepBytes, them.stepBytes, "bytes");
  PrintRow("cells changed per step", us.stepCells, them.stepCells, "cells");
  PrintRow("smallest possible update per step", us.stepMinimal, them.stepMinimal, "bytes");
  PrintRow("write() calls per step", us.stepWrites, them.stepWrites, "calls");
  PrintRow("processor time in " + std::to_string(idleSeconds) + " s idle", us.idleMs, them.idleMs,
           "ms");
}

void PrintCommandTable(int rounds, const CommandFigures& f) {
  std::printf("\nOn the command line: the same file, median of %d rounds\n\n", rounds);
  PrintTableHead("usredit", "peer");
  PrintRow("--export=csv against cat of the file", f.exportCsvMs, f.catForCsvMs, "ms");
  PrintRow("--export=json against cat of the file", f.exportJsonMs, f.catForJsonMs, "ms");
  PrintRow("--import (CSV) against dd conv=fsync of it", f.importCsvMs, f.ddCsvMs, "ms");
  PrintRow("--import (JSON) against dd conv=fsync of it", f.importJsonMs, f.ddJsonMs, "ms");
  PrintRow("peak RSS of a 16 MiB import against 60 KB", f.largeImportKiB, f.smallImportKiB, "KiB");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
  int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::string binary = argc > 3 ? argv[3] : USREDIT_BINARY;
  bool havePeer = access(Hexedit, X_OK) == 0;
  bool haveValgrind = access(Valgrind, X_OK) == 0;

  // A binary the linker has just written sits in dirty page-cache pages,
  // which would count as its private dirty memory.
  sync();

  TempFolder temp;
  const std::string folder = temp.Path().string();
  const std::string file = folder + "/QUIZMAR.USR";
  const auto bytes = FileBytes(NumberedPlayers(500, PlayerTexts::Full));
  WriteBytes(file, bytes);
  if (!WriteImportFiles(binary, folder)) return 1;

  const ScreenProgram ours = Ours(binary), peer = Peer();
  ScreenFigures us, them;
  for (int round = 0; round < rounds; ++round) {
    WaitUntilSettled(file);
    if (!Paired(
            round, [&] { return MeasureRound(ours, folder, idleSeconds, us); },
            [&] { return !havePeer || MeasureRound(peer, folder, idleSeconds, them); }))
      return 1;
    auto freshStart = [&](const ScreenProgram& p, ScreenFigures& f) {
      WriteBytes(file, bytes);
      return MeasureStart(p, folder, f);
    };
    if (!Paired(
            round, [&] { return freshStart(ours, us); },
            [&] { return !havePeer || freshStart(peer, them); }))
      return 1;
    WaitUntilSettled(file);
    if (!Paired(
            round, [&] { return MeasureCLocaleMemory(ours, folder, us); },
            [&] { return !havePeer || MeasureCLocaleMemory(peer, folder, them); }))
      return 1;
  }
  for (int run = 0; haveValgrind && run < InstructionRuns; ++run) {
    WaitUntilSettled(file);
    if (!MeasureInstructions(ours, folder, us)) return 1;
    if (havePeer && !MeasureInstructions(peer, folder, them)) return 1;
  }
  CommandFigures commands;
  for (int round = 0; round < rounds; ++round)
    if (!CommandRound(round, binary, folder, commands)) return 1;

  PrintScreenTable(rounds, idleSeconds, havePeer, us, them);
  PrintCommandTable(rounds, commands);

  double step = Median(us.stepBytes), bound = StepBoundRatio * Median(us.stepMinimal);
  bool stepWithin = step <= bound;
  std::printf("\nF7 step: %.0f bytes, bound %.1f (%.1f x the smallest update): %s\n", step, bound,
              StepBoundRatio, stepWithin ? "within" : "EXCEEDED");
  double growth = Median(commands.largeImportKiB) - Median(commands.smallImportKiB);
  bool importWithin = growth <= ImportGrowthBoundKiB;
  std::printf("16 MiB import: %+.0f KiB against the 60 KB one, bound +%.0f KiB: %s\n", growth,
              ImportGrowthBoundKiB, importWithin ? "within" : "EXCEEDED");
  return stepWithin && importWithin ? 0 : 1;
}

// Measures usredit on a real pseudo-terminal against a peer, hexedit, on the
// same 500-record file in the same run: time from start to the first
// complete screen; memory at that screen (private dirty pages, PSS, peak
// RSS); bytes sent to the terminal per step (a record step for us, a Page
// Down for the peer) beside the cells that really changed and the bytes a
// minimal update of them needs; write() calls per step; processor time
// while idle.
//
//   terminal_bench [runs] [idle-seconds] [usredit-binary]
//
// Each figure is the median of the runs. It fails (status 1) only when
// usredit's step takes more than StepBoundRatio times the smallest update.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "support/players.h"
#include "support/process_usage.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double StepBoundRatio = 1.3;

struct Snapshot {
  std::vector<std::string> glyphs;
  std::vector<int> colours;
};

Snapshot Take(const PtyTerminal& t) {
  Snapshot s;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      VisibleCell c = t.Cell(column, row);
      s.glyphs.push_back(c.glyph);
      s.colours.push_back(c.fg * 256 + c.bg + (c.bold ? 65536 : 0));
    }
  return s;
}

// Changed cells, and the bytes a minimal update would need: each run of
// changed cells in a row costs a cursor move (about 8 bytes) plus its cells.
std::pair<int, int> Difference(const Snapshot& a, const Snapshot& b) {
  int cells = 0, bytes = 0;
  for (int row = 0; row < 25; ++row) {
    bool inRun = false;
    for (int column = 0; column < 80; ++column) {
      size_t i = row * 80 + column;
      bool changed = a.glyphs[i] != b.glyphs[i] || a.colours[i] != b.colours[i];
      if (changed) {
        ++cells;
        bytes += static_cast<int>(b.glyphs[i].empty() ? 1 : b.glyphs[i].size());
        if (!inRun) bytes += 8;
      }
      inRun = changed;
    }
  }
  return {cells, bytes};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::function<bool(const PtyTerminal&)> ready;  // the first screen is complete
  std::string stepName;
  std::function<void(PtyTerminal&)> step;
  std::function<bool(const PtyTerminal&, int)> stepDone;  // after step n
  std::string quit;
};

struct Figures {
  std::vector<double> startMs, startBytes, privateDirtyKiB, pssKiB, startPeakKiB, stepBytes,
      stepCells, stepMinimal, stepWrites, idleMs, peakKiB;
};

bool Measure(const Program& p, const std::string& folder, int idleSeconds, Figures& f) {
  PtyOptions o;
  o.argv = p.argv;
  o.folder = folder;
  auto started = Clock::now();
  PtyTerminal t(o);
  if (!t.WaitFor([&] { return p.ready(t); }, 10000)) {
    std::fprintf(stderr, "%s did not show its first screen\n%s", p.name.c_str(),
                 t.ScreenDump().c_str());
    return false;
  }
  f.startMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  t.WaitFor([] { return false; }, 200);  // let the first screen settle
  f.startBytes.push_back(static_cast<double>(t.Output().size()));
  f.privateDirtyKiB.push_back(static_cast<double>(MemoryFigureKiB(t.Pid(), "Private_Dirty")));
  f.pssKiB.push_back(static_cast<double>(MemoryFigureKiB(t.Pid(), "Pss")));
  f.startPeakKiB.push_back(static_cast<double>(PeakMemoryKiB(t.Pid())));

  std::vector<double> bytes, cells, minimal, writes;
  for (int n = 1; n <= 10; ++n) {
    Snapshot before = Take(t);
    size_t sent = t.Output().size();
    long calls = WriteCalls(t.Pid());
    p.step(t);
    t.WaitFor([&] { return p.stepDone(t, n); }, 5000);
    t.WaitFor([] { return false; }, 50);  // and whatever follows it
    auto [changed, least] = Difference(before, Take(t));
    bytes.push_back(static_cast<double>(t.Output().size() - sent));
    cells.push_back(changed);
    minimal.push_back(least);
    writes.push_back(static_cast<double>(WriteCalls(t.Pid()) - calls));
  }
  f.stepBytes.push_back(Median(bytes));
  f.stepCells.push_back(Median(cells));
  f.stepMinimal.push_back(Median(minimal));
  f.stepWrites.push_back(Median(writes));

  long ticks = CpuTicks(t.Pid());
  t.WaitFor([] { return false; }, idleSeconds * 1000);
  f.idleMs.push_back(1000.0 * static_cast<double>(CpuTicks(t.Pid()) - ticks) /
                     static_cast<double>(sysconf(_SC_CLK_TCK)));
  f.peakKiB.push_back(static_cast<double>(PeakMemoryKiB(t.Pid())));
  t.Send(p.quit);
  t.WaitForExit();
  return true;
}

void Row(const char* what, const std::vector<double>& ours, const std::vector<double>& peer,
         const char* unit) {
  double a = Median(ours), b = Median(peer);
  char ratio[32] = "-";
  if (b > 0) std::snprintf(ratio, sizeof ratio, "%.2f", a / b);
  std::printf("| %-40s | %10.1f | %10.1f | %6s | %s\n", what, a, b, ratio, unit);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
  const char* binary = argc > 3 ? argv[3] : USREDIT_BINARY;
  const char* peerPath = "/usr/bin/hexedit";
  bool havePeer = access(peerPath, X_OK) == 0;

  // A binary the linker has just written sits in dirty page-cache pages,
  // which would count as its private dirty memory.
  sync();

  TempFolder folder;
  const auto file = FileBytes(NumberedPlayers(500, PlayerTexts::Full));

  Program ours{
      "usredit",
      {binary},
      [](const PtyTerminal& t) { return t.RowText(15).find("F10-File") != std::string::npos; },
      "F7 (next record)",
      [](PtyTerminal& t) { t.SendFunctionKey(7); },
      [](const PtyTerminal& t, int n) {
        return t.RowText(12).find("Record #" + std::to_string(n + 1) + " ") != std::string::npos;
      },
      "\x1b"};
  Program peer{
      "hexedit",
      {peerPath, "QUIZMAR.USR"},
      [](const PtyTerminal& t) { return t.RowText(25).find("QUIZMAR.USR") != std::string::npos; },
      "Page Down",
      [](PtyTerminal& t) { t.SendKey(VTERM_KEY_PAGEDOWN); },
      [](const PtyTerminal& t, int) {
        return t.RowText(25).find("QUIZMAR.USR") != std::string::npos;
      },
      "\x03"};

  Figures us, them;
  for (int run = 0; run < runs; ++run) {
    WriteBytes(folder.Path() / "QUIZMAR.USR", file);
    if (!Measure(ours, folder.Path(), idleSeconds, us)) return 1;
    if (havePeer) {
      WriteBytes(folder.Path() / "QUIZMAR.USR", file);
      if (!Measure(peer, folder.Path(), idleSeconds, them)) return 1;
    }
  }

  std::printf("500-record file, 80 x 25 xterm-256color terminal, median of %d runs%s\n\n", runs,
              havePeer ? "" : " (hexedit not installed: no peer figures)");
  std::printf("| %-40s | %10s | %10s | %6s | unit\n", "figure", "usredit", "hexedit", "ratio");
  std::printf("|%s|%s|%s|%s|-----\n", std::string(42, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(8, '-').c_str());
  Row("start to first complete screen", us.startMs, them.startMs, "ms");
  Row("private dirty memory at the first screen", us.privateDirtyKiB, them.privateDirtyKiB, "KiB");
  Row("PSS at the first screen", us.pssKiB, them.pssKiB, "KiB");
  Row("peak RSS at the first screen (VmHWM)", us.startPeakKiB, them.startPeakKiB, "KiB");
  Row("bytes sent for the first screen", us.startBytes, them.startBytes, "bytes");
  Row("bytes sent per step (F7 / Page Down)", us.stepBytes, them.stepBytes, "bytes");
  Row("cells changed per step", us.stepCells, them.stepCells, "cells");
  Row("smallest possible update per step", us.stepMinimal, them.stepMinimal, "bytes");
  Row("write() calls per step", us.stepWrites, them.stepWrites, "calls");
  Row(("processor time in " + std::to_string(idleSeconds) + " s idle").c_str(), us.idleMs,
      them.idleMs, "ms");
  Row("peak RSS at the end (VmHWM)", us.peakKiB, them.peakKiB, "KiB");

  double step = Median(us.stepBytes), bound = StepBoundRatio * Median(us.stepMinimal);
  bool within = step <= bound;
  std::printf("\nF7 step: %.0f bytes, bound %.1f (%.1f x the smallest update): %s\n", step, bound,
              StepBoundRatio, within ? "within" : "EXCEEDED");
  return within ? 0 : 1;
}

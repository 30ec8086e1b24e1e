// Measures the editor on a real pseudo-terminal: what it sends to the
// terminal to start and per record step, against the cells that really
// changed, and the processor time it takes while idle.
//
//   terminal_bench [runs]
//
// Each figure is the median of the runs. Not a test: it asserts nothing.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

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

long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long total = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) total += std::stol(field);
  return total;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  TempFolder folder;
  std::vector<RecordSpec> players;
  for (int i = 1; i <= 500; ++i)
    players.push_back({"PLAYER NUMBER " + std::to_string(i), static_cast<int16_t>(i % 90),
                       static_cast<int16_t>(i * 7), static_cast<int16_t>(i * 3), "12/22/26",
                       i * 1234});

  std::vector<double> startBytes, stepBytes, stepCells, stepMinimal, idleCpu;
  for (int run = 0; run < runs; ++run) {
    WriteBytes(folder.Path() / "QUIZMAR.USR", FileBytes(players));
    PtyOptions o;
    o.argv = {USREDIT_BINARY};
    o.folder = folder.Path();
    PtyTerminal t(o);
    if (!t.WaitForRowContaining(15, "F10-File")) {
      std::fprintf(stderr, "the editor did not start\n%s", t.ScreenDump().c_str());
      return 1;
    }
    t.WaitFor([] { return false; }, 200);  // let the first screen settle
    startBytes.push_back(static_cast<double>(t.Output().size()));

    std::vector<double> bytes, cells, minimal;
    for (int step = 2; step <= 11; ++step) {
      Snapshot before = Take(t);
      size_t sent = t.Output().size();
      t.SendFunctionKey(7);
      t.WaitForRowContaining(12, "Record #" + std::to_string(step) + " ");
      t.WaitFor([] { return false; }, 50);
      auto [changed, least] = Difference(before, Take(t));
      bytes.push_back(static_cast<double>(t.Output().size() - sent));
      cells.push_back(changed);
      minimal.push_back(least);
    }
    stepBytes.push_back(Median(bytes));
    stepCells.push_back(Median(cells));
    stepMinimal.push_back(Median(minimal));

    long ticks = CpuTicks(t.Pid());
    t.WaitFor([] { return false; }, 3000);
    idleCpu.push_back(1000.0 * static_cast<double>(CpuTicks(t.Pid()) - ticks) /
                      static_cast<double>(sysconf(_SC_CLK_TCK)));
    t.SendKey(VTERM_KEY_ESCAPE);
    t.WaitForExit();
  }

  std::printf("usredit on a 500-record file, median of %d runs\n", runs);
  std::printf("%-44s %10.0f\n", "bytes to the first complete screen", Median(startBytes));
  std::printf("%-44s %10.0f\n", "bytes sent per F7 step", Median(stepBytes));
  std::printf("%-44s %10.0f\n", "cells changed per F7 step", Median(stepCells));
  std::printf("%-44s %10.0f\n", "bytes a minimal update needs per step", Median(stepMinimal));
  std::printf("%-44s %10.1f\n", "processor ms used in 3 s idle", Median(idleCpu));
  return 0;
}

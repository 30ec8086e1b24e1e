// A round of a full-screen program: every figure is read while the program
// runs (memory from /proc/PID/smaps_rollup, write() calls from
// /proc/PID/io), or from the terminal's side (bytes, cells).
#include "screen_rounds.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "support/process_usage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program in a pseudo-terminal, waits for its first screen and appends the measurements to
// the caller's series. A full round compares screen snapshots and running counters around each
// step, then measures an idle spell; the other entry points take a single figure from a run of
// their own. Process figures are read before the quit keys are sent, while /proc still describes
// the process. A first screen that doesn't appear in time ends the measurement before it adds a
// value.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
      // Packs the look into one number to compare: foreground 7 on background 1 in bold is 7 * 256
      // + 1 + 65536 = 67329.
      s.colours.push_back(c.fg * 256 + c.bg + (c.bold ? 65536 : 0));
    }
  return s;
}

// Changed cells, and the bytes a minimal update would need: each run of
// changed cells in a row costs a cursor move (about 8 bytes) plus its cells.
std::pair<int, int> Difference(const Snapshot& a, const Snapshot& b) {
  int cells = 0, bytes = 0;
  for (int row = 0; row < 25; ++row) {
    // Runs end with the row, so a change that goes on in the next row pays for another cursor
    // move.
    bool inRun = false;
    for (int column = 0; column < 80; ++column) {
      size_t i = row * 80 + column;
      bool changed = a.glyphs[i] != b.glyphs[i] || a.colours[i] != b.colours[i];
      if (changed) {
        ++cells;
        // An empty glyph counts as one byte, as a blank would. Three adjacent one-byte changes
        // cost 8 + 3 = 11 bytes; three separate ones cost 27.
        bytes += static_cast<int>(b.glyphs[i].empty() ? 1 : b.glyphs[i].size());
        if (!inRun) bytes += 8;
      }
      inRun = changed;
    }
  }
  return {cells, bytes};
}

PtyOptions OptionsFor(const std::vector<std::string>& argv, const std::string& folder) {
  PtyOptions o;
  o.argv = argv;
  o.folder = folder;
  return o;
}

// The screen dump goes to standard error with the message, to show what the program had drawn when
// time ran out.
bool ShowsFirstScreen(const ScreenProgram& p, PtyTerminal& t, int timeoutMs) {
  if (t.WaitFor([&] { return p.ready(t); }, timeoutMs)) return true;
  std::fprintf(stderr, "%s did not show its first screen\n%s", p.name.c_str(),
               t.ScreenDump().c_str());
  return false;
}

void Quit(const ScreenProgram& p, PtyTerminal& t) {
  t.Send(p.quit);
  t.WaitForExit();
}

}  // namespace

bool MeasureRound(const ScreenProgram& p, const std::string& folder, int idleSeconds,
                  ScreenFigures& f) {
  // The clock starts before the terminal is constructed, so launching the program counts towards
  // its start time.
  auto started = Clock::now();
  PtyTerminal t(OptionsFor(p.argv, folder));
  if (!ShowsFirstScreen(p, t, 10000)) return false;
  f.startMs.push_back(MsSince(started));
  // The condition never holds, so this waits out the full 200 ms; startBytes then includes output
  // that trails the first complete screen.
  t.WaitFor([] { return false; }, 200);  // let the first screen settle
  f.startBytes.push_back(static_cast<double>(t.Output().size()));
  f.privateDirtyKiB.push_back(static_cast<double>(MemoryFigureKiB(t.Pid(), "Private_Dirty")));
  f.pssKiB.push_back(static_cast<double>(MemoryFigureKiB(t.Pid(), "Pss")));
  f.startPeakKiB.push_back(static_cast<double>(PeakMemoryKiB(t.Pid())));

  Series bytes, cells, minimal, writes;
  for (int n = 1; n <= StepsPerRound; ++n) {
    Snapshot before = Take(t);
    // Output and write() counts are running totals, so their values before the step are subtracted
    // afterwards.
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
  // Each round adds one value per step figure, the median of its ten steps, so one unusual step
  // has little effect.
  f.stepBytes.push_back(Median(bytes));
  f.stepCells.push_back(Median(cells));
  f.stepMinimal.push_back(Median(minimal));
  f.stepWrites.push_back(Median(writes));

  long ticks = CpuTicks(t.Pid());
  t.WaitFor([] { return false; }, idleSeconds * 1000);
  // Clock ticks become milliseconds: at 100 ticks a second, 3 ticks are 30 ms.
  f.idleMs.push_back(1000.0 * static_cast<double>(CpuTicks(t.Pid()) - ticks) /
                     static_cast<double>(sysconf(_SC_CLK_TCK)));
  Quit(p, t);
  return true;
}

bool MeasureStart(const ScreenProgram& p, const std::string& folder, ScreenFigures& f) {
  auto started = Clock::now();
  PtyTerminal t(OptionsFor(p.argv, folder));
  if (!ShowsFirstScreen(p, t, 10000)) return false;
  f.freshStartMs.push_back(MsSince(started));
  Quit(p, t);
  return true;
}

bool MeasureCLocaleMemory(const ScreenProgram& p, const std::string& folder, ScreenFigures& f) {
  PtyOptions options = OptionsFor(p.argv, folder);
  options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
  PtyTerminal t(options);
  if (!ShowsFirstScreen(p, t, 10000)) return false;
  t.WaitFor([] { return false; }, 200);  // let the first screen settle
  f.cLocalePrivateDirtyKiB.push_back(
      static_cast<double>(MemoryFigureKiB(t.Pid(), "Private_Dirty")));
  Quit(p, t);
  return true;
}

bool MeasureInstructions(const ScreenProgram& p, const std::string& folder, ScreenFigures& f) {
  const std::string out = folder + "/callgrind.out";
  std::vector<std::string> argv = {"/usr/bin/valgrind", "--tool=callgrind",
                                   "--callgrind-out-file=" + out};
  argv.insert(argv.end(), p.argv.begin(), p.argv.end());
  {
    // The inner scope destroys the terminal before the counts are read. The waits are longer than
    // in the other runs because callgrind slows the program greatly.
    PtyTerminal t(OptionsFor(argv, folder));
    if (!ShowsFirstScreen(p, t, 60000)) return false;
    t.Send(p.quit);
    t.WaitForExit(60000);
  }
  std::ifstream counts(out);
  std::string line;
  while (std::getline(counts, line))
    if (line.rfind("summary: ", 0) == 0) {
      // The prefix "summary: " is 9 characters long; a count of 12500000 is stored as 12.5.
      f.instructions.push_back(std::stod(line.substr(9)) / 1e6);
      // Removing the file keeps a later run from reading this run's count.
      unlink(out.c_str());
      return true;
    }
  std::fprintf(stderr, "callgrind gave no count for %s\n", p.name.c_str());
  return false;
}

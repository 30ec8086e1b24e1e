// One round of a full-screen program in a pseudo-terminal, read back
// through libvterm: its start, its memory at the first screen, the bytes and
// write() calls of its steps, its processor time while idle; or only its
// start, on a file written just before; or its instructions under callgrind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "figures.h"
#include "pty/pty_terminal.h"

struct ScreenProgram {
  std::string name;
  std::vector<std::string> argv;
  std::function<bool(const PtyTerminal&)> ready;  // the first screen is complete
  std::function<void(PtyTerminal&)> step;
  std::function<bool(const PtyTerminal&, int)> stepDone;  // after step n, from 1
  std::string quit;
};

struct ScreenFigures {
  Series startMs, freshStartMs, privateDirtyKiB, cLocalePrivateDirtyKiB, pssKiB, startPeakKiB,
      startBytes, stepBytes, stepCells, stepMinimal, stepWrites, idleMs, instructions;
};

// Steps a round takes.
constexpr int StepsPerRound = 10;

// Starts the program on the file in folder as it is, and adds one value to
// each figure but freshStartMs and instructions. False (and why, on standard
// error) if the program did not show its first screen.
bool MeasureRound(const ScreenProgram& p, const std::string& folder, int idleSeconds,
                  ScreenFigures& f);

// Adds the time to the first screen to freshStartMs, and quits.
bool MeasureStart(const ScreenProgram& p, const std::string& folder, ScreenFigures& f);

// Private dirty memory at the first screen with LANG and LC_ALL set to C,
// where the C library has no locale to load.
bool MeasureCLocaleMemory(const ScreenProgram& p, const std::string& folder, ScreenFigures& f);

// Adds the instructions (callgrind's count, in millions) of a run that
// shows the first screen and quits.
bool MeasureInstructions(const ScreenProgram& p, const std::string& folder, ScreenFigures& f);

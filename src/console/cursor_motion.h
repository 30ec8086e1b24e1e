// The motion planner: the cheapest bytes that take the cursor from where
// the terminal has it to another cell of the model's area. It weighs every
// way the capabilities offer (an address, a relative move by one parameter
// or repeated steps, a carriage return or home first, or writing cells
// again that the terminal already shows as they are) by length alone, and
// expands only the one it takes. Rows and columns are 1-based.
#pragma once

#include "console/screen.h"
#include "console/terminal_output.h"

namespace console {

// Appends the motion from out's cursor (from anywhere when it is not known)
// to (row, column), and notes the cursor there. Where no capability can
// make the move, nothing is appended.
void AppendCursorMotion(TerminalOutput& out, const Screen& model, int row, int column);

}  // namespace console

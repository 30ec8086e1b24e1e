// The real terminal underneath the console. The console calls these; one
// implementation drives a terminal through terminfo (terminal.cc), and tests
// link a scripted one in its place.
#pragma once

#include "console/screen.h"

namespace console::terminal {

// Takes over the terminal. On failure, returns a sentence saying why.
const char* Open();
// Gives the terminal back as it was; does nothing when not open.
void Close();
// Brings the terminal up to date with the model.
void Present(const Screen& screen);
// Moves keys that the terminal has delivered to the console (PushKey,
// RequestBreak). With wait, first shows the screen and sleeps until at least
// one key arrives or a break is requested.
void ReadInput(const Screen& screen, bool wait);

}  // namespace console::terminal

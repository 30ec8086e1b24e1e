// The console's entry points for the terminal layer beneath it, and for
// tests that look at the screen model; the editor uses console.h only.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace console {

// The model that the terminal shows.
const Screen& CurrentScreen();

// Called by the terminal layer as input arrives.
void PushKey(uint8_t byte);
int KeyRoom();
void RequestBreak();

}  // namespace console

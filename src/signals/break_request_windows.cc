// PLACEHOLDER until the Windows console's control handler is written.
#include "signals/break_request.h"

StopFlag BreakRequested = 0;

void InstallBreakHandlers() {}

// How the POSIX file calls treat a signal that interrupts them: the call is
// made again, unless the program asked to stop; then its EINTR is handed
// back, so that a long wait ends with the stop.
#pragma once

#include <cerrno>

#include "userfile/stop_control.h"

template <typename Call>
auto Retrying(const StopControl& stop, Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR || stop.StopRequested()) return result;
  }
}

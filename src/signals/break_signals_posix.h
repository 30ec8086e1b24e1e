// The POSIX signals that InstallBreakHandlers turns into Ctrl-Break, for
// code that blocks them outside its waits.
#pragma once

#include <signal.h>

// The handlers do not restart system calls, so a blocking call returns with
// EINTR and the caller can look at the flag. SIGPIPE and SIGXFSZ are
// ignored: a closed pipe or a file-size limit is an error return (a full
// disk for the user file), not death.
void AddBreakSignals(sigset_t& set);

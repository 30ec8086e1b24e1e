// The console's control handler: a Ctrl-C sent to the program's console
// sets the break flag and wakes a wait on the break event, from the thread
// the system runs the handler on. It needs a console that delivers the
// event: Windows' own, or Wine's in a terminal (the test is run in one).
#include <gtest/gtest.h>
#include <windows.h>

#include "signals/break_request.h"
#include "signals/break_wake_windows.h"

namespace {

TEST(BreakRequestWindows, CtrlCSetsTheFlagAndWakesTheWait) {
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
      << "the test needs a console (under Wine, a terminal)";
  InstallBreakHandlers();
  ASSERT_NE(BreakWakeEvent(), nullptr);
  ASSERT_EQ(WaitForSingleObject(BreakWakeEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(BreakRequested.load(), 0);
  // Ctrl-Break goes the same way; Wine's console can send only Ctrl-C.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  // Signalled from the handler's thread; the wait is the key wait's.
  EXPECT_EQ(WaitForSingleObject(BreakWakeEvent(), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(BreakRequested.load(), 1);
  // The event stays signalled: a later wait ends at once.
  EXPECT_EQ(WaitForSingleObject(BreakWakeEvent(), 0), WAIT_OBJECT_0);
}

}  // namespace

// The real editor at rest: waiting for a key costs the machine nothing.
#include <gtest/gtest.h>

#include "pty/pty_terminal.h"
#include "support/players.h"
#include "support/process_usage.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

// An editor waiting for a key sleeps until one comes: over three seconds it
// is not once woken, at the record screen or in an entry. (A wait capped
// at a second would wake it three times.)
TEST(Idle, TheWaitingEditorIsNeverWoken) {
  TempFolder folder;
  WriteBytes(folder.Path() / "QUIZMAR.USR", FileBytes({Ann, Ben}));
  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  PtyTerminal terminal(o);
  ASSERT_TRUE(terminal.WaitForRowContaining(12, "Record #1 of 2")) << terminal.ScreenDump();
  for (const char* place : {"record screen", "entry"}) {
    SCOPED_TRACE(place);
    ASSERT_TRUE(terminal.WaitUntilInputRead());
    // Asleep in its wait for keys.
    ASSERT_TRUE(terminal.WaitFor([&] { return ProcessState(terminal.Pid()) == 'S'; }));
    long before = ContextSwitches(terminal.Pid());
    ASSERT_GE(before, 0);
    // Not a timed test: the three seconds are what is measured over.
    terminal.WaitFor([] { return false; }, 3000);
    EXPECT_EQ(ContextSwitches(terminal.Pid()) - before, 0) << "wake-ups while idle";
    terminal.SendFunctionKey(1);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Cell(16, 4).bg == 4; }))
        << terminal.ScreenDump();
  }
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitForExit(), 255);
}

}  // namespace

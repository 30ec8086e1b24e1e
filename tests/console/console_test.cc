// The console against the Terminal seam: when it shows the screen, how it
// reads keys, and what Ctrl-Break does, on a scripted terminal.
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/scripted_terminal.h"

using namespace console;

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // OpenConsole returns null on success and a message otherwise. A fatal failure here keeps the
  // test body from running on an unopened console.
  void SetUp() override { ASSERT_EQ(console.OpenConsole(), nullptr); }
  std::string Row(int row) const { return ScreenRow(console.CurrentScreen(), row); }
  std::string ShownRow(int row) const { return ScreenRow(script.Shown(), row); }

  ScriptedTerminal script;
  StopFlag stop{0};
  Console console{script, stop};
};

TEST(ConsoleOpen, ATerminalThatRefusesIsReportedAndNeverDrawnOn) {
  ScriptedTerminal script;
  StopFlag stop{0};
  Console console(script, stop);
  script.RefuseOpen("the terminal type \"x\" is not known here.");
  EXPECT_STREQ(console.OpenConsole(), "the terminal type \"x\" is not known here.");
  console.ShowScreen();
  console.CloseConsole();
  EXPECT_EQ(script.Presents(), 0);
  EXPECT_EQ(script.Closes(), 0);
  // A later attempt that succeeds opens it after all.
  EXPECT_EQ(console.OpenConsole(), nullptr);
  EXPECT_TRUE(script.IsOpen());
}

TEST_F(ConsoleTest, OpeningAgainStartsFromABlankScreen) {
  console.SetBackground(1);
  console.MoveCursor(5, 5);
  console.WriteText("old");
  // Opens a second time with no close in between, so the position, the colour and the text must
  // all be reset by the open itself.
  ASSERT_EQ(console.OpenConsole(), nullptr);
  const Screen& s = console.CurrentScreen();
  EXPECT_EQ(s.CursorColumn, 1);
  EXPECT_EQ(s.CursorRow, 1);
  EXPECT_EQ(s.TextAttribute, StartAttribute);
  EXPECT_EQ(Row(5), std::string(80, ' '));
}

// The screen is shown when the program has to wait, not between keys that
// were already typed, and again whenever the terminal asks for it.
TEST(ConsoleInput, TheScreenIsShownBeforeEachWaitAndOnEachRedraw) {
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&)> script;
    int presents;  // until the key has been read
  };
  const Case cases[] = {
      {"a key typed ahead", [](ScriptedTerminal& s) { s.Keys("k"); }, 0},
      {"a key that has to be waited for",
       [](ScriptedTerminal& s) {
         s.Check([] {});
         s.Keys("k");
       },
       1},
      {"a redraw before the key",
       [](ScriptedTerminal& s) {
         s.Redraw();
         s.Keys("k");
       },
       1},
      {"a redraw while waiting",
       [](ScriptedTerminal& s) {
         s.Check([] {});
         s.Redraw();
         s.Keys("k");
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedTerminal script;
    StopFlag stop{0};
    Console console(script, stop);
    ASSERT_EQ(console.OpenConsole(), nullptr);
    console.WriteText("before");
    c.script(script);
    EXPECT_EQ(console.GetKey(), 'k');
    EXPECT_EQ(script.Presents(), c.presents);
    if (c.presents > 0) {
      EXPECT_EQ(ScreenRow(script.Shown(), 1).substr(0, 6), "before");
    }
  }
}

TEST_F(ConsoleTest, WhatIsShownWhileWaitingIsTheModelAsItStands) {
  // The column comes first and both count from 1: text put at column 3 leaves two blanks, fills
  // columns 3 to 7 and leaves the cursor at 8.
  console.MoveCursor(3, 2);
  console.WriteText("typed");
  script.Check([&] {
    EXPECT_EQ(ShownRow(2).substr(0, 8), "  typed ");
    EXPECT_EQ(script.Shown().CursorColumn, 8);
    EXPECT_EQ(script.Shown().CursorRow, 2);
  });
  script.Keys("a");
  EXPECT_EQ(console.GetKey(), 'a');
  // Confirms that the check was used up; expectations inside a check that never ran could not
  // fail.
  EXPECT_TRUE(script.Done());
}

TEST_F(ConsoleTest, KeyWaitingNeverWaitsNorDraws) {
  EXPECT_FALSE(console.KeyWaiting());  // an empty script: waiting would throw
  // With a check in front of the key, KeyWaiting must answer false and leave the check for GetKey
  // to pass.
  script.Check([] {});
  script.Keys("a");
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(script.Presents(), 0);
  EXPECT_EQ(console.GetKey(), 'a');
  script.Extended(scan::F2);
  EXPECT_TRUE(console.KeyWaiting());
  // An extended key takes two reads, 0 first and then the scan code.
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_EQ(console.GetKey(), scan::F2);
}

// Esc under the small-window notice leaves only a wait that says so; every
// other read drops it and goes on to the key behind it.
TEST(ConsoleInput, EscUnderTheNoticeLeavesOnlyTheWaitThatLetsIt) {
  struct Case {
    const char* what;
    std::function<void(Console&)> read;  // the read the Esc comes in
    bool leaves;
    bool keyLeft;  // the key behind the Esc is still to be read
  };
  const Case cases[] = {
      {"a wait that lets it leave", [](Console& c) { c.WaitForKey(EscUnderNotice::Leaves); }, true,
       true},
      {"a wait that drops it", [](Console& c) { c.WaitForKey(EscUnderNotice::Dropped); }, false,
       true},
      {"a key read", [](Console& c) { EXPECT_EQ(c.GetKey(), 'k'); }, false, false},
      {"a look for keys", [](Console& c) { EXPECT_FALSE(c.KeyWaiting()); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedTerminal script;
    StopFlag stop{0};
    Console console(script, stop);
    ASSERT_EQ(console.OpenConsole(), nullptr);
    script.LeaveUnderNotice();
    script.Keys("k");
    if (c.leaves) {
      EXPECT_THROW(c.read(console), LeaveRequest);
    } else {
      EXPECT_NO_THROW(c.read(console));
    }
    // Nothing of the leave is left over for the next read.
    if (c.keyLeft) {
      EXPECT_EQ(console.GetKey(), 'k');
    }
    EXPECT_TRUE(script.Done());
  }
}

TEST_F(ConsoleTest, ShowScreenDrawsAtOnceAndCloseConsoleDrawsWhatIsPending) {
  console.WriteText("notice");
  console.ShowScreen();
  EXPECT_EQ(script.Presents(), 1);
  EXPECT_EQ(ShownRow(1).substr(0, 6), "notice");
  console.WriteLine("");
  console.WriteText("last");
  console.CloseConsole();
  EXPECT_EQ(ShownRow(2).substr(0, 4), "last");
  EXPECT_FALSE(script.IsOpen());
  console.CloseConsole();  // a second time does nothing
  console.ShowScreen();
  EXPECT_EQ(script.Closes(), 1);
  EXPECT_EQ(script.Presents(), 2);
}

TEST_F(ConsoleTest, ClosedBeforeAnythingWasShownItDrawsNothing) {
  console.WriteText("never shown");
  console.CloseConsole();
  EXPECT_EQ(script.Presents(), 0);
  EXPECT_EQ(script.Closes(), 1);
  // Once shown, the close shows what is pending.
  ASSERT_EQ(console.OpenConsole(), nullptr);
  console.ShowScreen();
  console.WriteText("last");
  console.CloseConsole();
  // The script counts over both openings: none in the first, then ShowScreen and the close make 2.
  EXPECT_EQ(script.Presents(), 2);
  EXPECT_EQ(ShownRow(1).substr(0, 4), "last");
}

// A break signal sets the flag between two console calls; which of them
// stop on it.
TEST(ConsoleBreak, ABreakSignalStopsTheNextKeyReadOrWrite) {
  const struct {
    const char* what;
    std::function<void(Console&)> call;
    bool throws;
  } cases[] = {
      {"GetKey", [](Console& c) { c.GetKey(); }, true},
      {"WaitForKey", [](Console& c) { c.WaitForKey(EscUnderNotice::Dropped); }, true},
      {"ReadLineChar", [](Console& c) { c.ReadLineChar(); }, true},
      {"WriteText", [](Console& c) { c.WriteText("x"); }, true},
      {"WriteGlyphs", [](Console& c) { c.WriteGlyphs("x"); }, true},
      {"WriteLine", [](Console& c) { c.WriteLine("x"); }, true},
      {"ShowScreen", [](Console& c) { c.ShowScreen(); }, true},
      {"KeyWaiting", [](Console& c) { c.KeyWaiting(); }, false},
      {"MoveCursor", [](Console& c) { c.MoveCursor(2, 2); }, false},
      {"SetForeground", [](Console& c) { c.SetForeground(3); }, false},
      {"ClearScreen", [](Console& c) { c.ClearScreen(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedTerminal script;
    StopFlag stop{0};
    Console console(script, stop);
    ASSERT_EQ(console.OpenConsole(), nullptr);
    script.Keys("k");
    stop = 1;
    if (c.throws) {
      EXPECT_THROW(c.call(console), BreakRequest);
      EXPECT_EQ(ScreenRow(console.CurrentScreen(), 1)[0], ' ') << "written after the break";
      EXPECT_EQ(script.Presents(), 0);
    } else {
      EXPECT_NO_THROW(c.call(console));
    }
  }
}

// A terminal that delivers two keys and the Ctrl-C behind them in one read.
class BurstTerminal final : public Terminal {
 public:
  const char* Open() override { return nullptr; }
  void Close() override {}
  void Present(const Screen&) override {}
  InputEvent ReadInput(KeyQueue& keys, bool) override {
    if (delivered_) return InputEvent::None;
    delivered_ = true;
    keys.Push('a');
    keys.Push('b');
    return InputEvent::Break;
  }

 private:
  bool delivered_ = false;
};

TEST(ConsoleBreak, KeysThatCameWithCtrlCAreDroppedAndTheFlagIsSet) {
  BurstTerminal terminal;
  StopFlag stop{0};
  Console console(terminal, stop);
  ASSERT_EQ(console.OpenConsole(), nullptr);
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(stop, 1);
  EXPECT_THROW(console.GetKey(), BreakRequest);
}

TEST_F(ConsoleTest, CloseAfterBreakShowsCtrlCWhereTheCursorWasAndGivesTheTerminalBack) {
  console.MoveCursor(1, 25);
  console.WriteText("keys:");
  script.Keys("ab");
  script.Break();
  EXPECT_EQ(console.GetKey(), 'a');
  EXPECT_EQ(console.GetKey(), 'b');
  EXPECT_THROW(console.GetKey(), BreakRequest);
  int presents = script.Presents();
  console.CloseAfterBreak();
  EXPECT_EQ(script.Presents(), presents + 1);
  // The line end scrolls the last row up.
  EXPECT_EQ(ShownRow(24).substr(0, 8), "keys:^C ") << ScreenDump(script.Shown());
  EXPECT_EQ(script.Shown().CursorRow, 25);
  EXPECT_EQ(script.Shown().CursorColumn, 1);
  EXPECT_FALSE(script.IsOpen());
  EXPECT_EQ(stop, 1);  // stays set for whatever runs on the way out
}

}  // namespace

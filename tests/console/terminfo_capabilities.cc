// Reads a terminal type's entry through libtinfo into TerminalCapabilities.
#include "console/terminfo_capabilities.h"

#include <gtest/gtest.h>

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

console::TerminalCapabilities FromTerminfo(const char* term, std::deque<std::string>& store) {
  int status = 0;
  console::TerminalCapabilities c;
  // With a status pointer, setupterm reports a failure through its result instead of ending the
  // program. An unknown type is then recorded as a test failure, and the caller gets default
  // capabilities.
  if (setupterm(term, -1, &status) != 0) {
    ADD_FAILURE() << "no terminfo entry for " << term;
    return c;
  }
  auto get = [&](const char* name) -> const char* {
    char* s = tigetstr(name);
    // tigetstr returns null for an absent capability and -1 for a name that is not a string
    // capability. Both become null.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    // The text is copied because the entry's own strings go away with del_curterm below.
    return store.emplace_back(s).c_str();
  };
  c.CursorAddress = get("cup");
  c.ColumnAddress = get("hpa");
  c.RowAddress = get("vpa");
  c.CursorRight = get("cuf1");
  c.CursorLeft = get("cub1");
  c.CursorDown = get("cud1");
  c.CursorUp = get("cuu1");
  c.ParmRight = get("cuf");
  c.ParmLeft = get("cub");
  c.ParmDown = get("cud");
  c.ParmUp = get("cuu");
  c.CarriageReturn = get("cr");
  c.Home = get("home");
  c.ClearScreen = get("clear");
  c.ExitAttributes = get("sgr0");
  c.Bold = get("bold");
  c.Blink = get("blink");
  c.Reverse = get("rev");
  c.Bell = get("bel");
  c.SetAnsiForeground = get("setaf");
  c.SetAnsiBackground = get("setab");
  c.SetForeground = get("setf");
  c.SetBackground = get("setb");
  c.Colours = tigetnum("colors");
  // tigetflag can also return -1, which would count as true without the comparison.
  c.AutoMargins = tigetflag("am") > 0;
  c.NewlineGlitch = tigetflag("xenl") > 0;
  c.BackColourErase = tigetflag("bce") > 0;
  c.MoveInStandout = tigetflag("msgr") > 0;
  del_curterm(cur_term);
  return c;
}

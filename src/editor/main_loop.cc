// Start-up, the record loop and the exit offer.
#include "editor/main_loop.h"

#include <cstdio>

#include "console/key_decoder.h"
#include "console/pc_keys.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/field_editors.h"
#include "editor/prompts.h"
#include "editor/record_screen.h"
#include "editor/record_search.h"
#include "editor/screen_layout.h"
#include "editor/sentences.h"

namespace {

using console::Key;
namespace scan = console::scan;

// Where the editor starts, or nothing when --find finds no name.
std::optional<int16_t> StartRecord(const UserTable& table, const EditorStart& start) {
  if (start.Record) {
    // Clamped as F7 and F8 clamp: the upper bound first, then the lower.
    long long record = *start.Record;
    if (record > table.RecordCount) record = table.RecordCount;
    if (record < 1) record = 1;
    return static_cast<int16_t>(record);
  }
  if (start.FindText != nullptr) {
    int found = FirstRecordNamed(table, *start.FindText);
    if (found == 0) return std::nullopt;
    return static_cast<int16_t>(found);
  }
  return 1;
}

// Whether the key is one of F1 to F6, F9 and F10, which a view refuses.
bool ChangesSomething(uint8_t scanCode) {
  return (scanCode >= scan::F1 && scanCode <= scan::F6) || scanCode == scan::F9 ||
         scanCode == scan::F10;
}

// Gives the terminal back as the end requires: after Ctrl-Break with "^C"
// shown.
RunEnd Closed(console::Console& console, const RunEnd& end) {
  if (end.Kind == RunEnd::How::Break)
    console.CloseAfterBreak();
  else
    console.CloseConsole();
  return end;
}

// The record loop until Esc, and the write-back offer, until the operator
// leaves with nothing kept back. Throws BreakRequest, or LeaveRequest as
// HandleKey does.
MaybeEnd Browse(EditorSession& session, bool viewOnly) {
  for (;;) {
    do {
      ShowRecord(session.Console, session.Table, session.CurrentRecord);
      if (MaybeEnd end = HandleKey(session, viewOnly)) return end;
    } while (session.LastKey.Code() != console::key::Esc);

    if (!session.Table.Modified) return std::nullopt;
    RewriteOutcome offer = RewriteUserFile(session);
    if (offer.End) return offer.End;
    // Asked to save, the operator kept a file that changed on disk: the
    // changes stay, and so does the editor.
    if (!offer.Withheld) return std::nullopt;
  }
}

}  // namespace

RunEnd RunEditor(EditorSession& session, const EditorStart& start) {
  console::Console& console = session.Console;
  if (const char* problem = console.OpenConsole()) {
    Say(problem);
    return RunEnd::WithStatus(exit_status::NotATerminal);
  }
  try {
    // The terminal is taken only at the first drawing, so during the load
    // Ctrl-C is still the shell's interrupt signal, which the file layer's
    // waits see through the break flag.
    LoadAccess access = start.ViewOnly ? LoadAccess::ReadOnly : LoadAccess::ReadWrite;
    if (MaybeEnd end = CheckIo(LoadUserFile(session.File, session.Table, access)))
      return Closed(console, *end);
    // From here on the terminal is raw, and Ctrl-C is a key, not a signal:
    // a write-back's waits look for it at every step. A key read without
    // waiting never throws.
    session.File.SetStopPoll([&console] { console.KeyWaiting(); });
    std::optional<int16_t> first = StartRecord(session.Table, start);
    if (!first) {
      console.CloseConsole();
      Say("no name in " + session.File.Path() + " contains \"" + start.FindTextAsGiven + "\".");
      return RunEnd::WithStatus(exit_status::NoRecordFound);
    }
    session.CurrentRecord = *first;
    console.SetBackground(colour::Black);
    console.ClearScreen();
    session.Table.Modified = false;
    if (start.ViewOnly) ShowViewLine(console);

    if (MaybeEnd end = Browse(session, start.ViewOnly)) return Closed(console, *end);
  } catch (const console::LeaveRequest&) {
    // Esc under the small-window notice, with nothing changed: as Esc at
    // the record screen.
  } catch (const console::BreakRequest&) {
    console.CloseAfterBreak();
    return RunEnd::ByBreak();
  }
  console.ClearScreen();
  console.CloseConsole();
  return RunEnd::WithStatus(exit_status::Success);
}

MaybeEnd HandleKey(EditorSession& session, bool viewOnly) {
  console::Console& console = session.Console;
  // Under the small-window notice only Esc does anything, and only in this
  // wait at the record screen, when the write-back offer, which needs the
  // screen, has nothing to offer. In an entry or at a question it is
  // dropped like every other key there: leaving would drop what was typed
  // unseen. The wait sleeps until a key arrives instead of polling
  // KeyWaiting.
  console.WaitForKey(session.Table.Modified ? console::EscUnderNotice::Dropped
                                            : console::EscUnderNotice::Leaves);
  uint8_t byte = console.GetKey();
  session.LastKey =
      byte == console::key::Extended ? Key::ScanCode(console.GetKey()) : Key::Character(byte);
  // Alt+digit stands for the F-key of that number, also as a terminal's
  // 8-bit meta character; in an entry that character is text.
  if (int digit = console::MetaDigit(session.LastKey); digit >= 0)
    session.LastKey = Key::ScanCode(scan::FunctionKey(digit == 0 ? 10 : digit));
  MaybeEnd end;
  if (viewOnly && session.LastKey.IsScanCode() && ChangesSomething(session.LastKey.Code())) {
    console.WriteText("\a");
  } else if (session.LastKey.IsScanCode()) {
    switch (session.LastKey.Code()) {
      case scan::F1:
        EditName(session);
        break;
      case scan::F2:
        EditHighScore(session);
        break;
      case scan::F3:
        EditNextQuestion(session);
        break;
      case scan::F4:
        EditTimesPlayed(session);
        break;
      case scan::F5:
        EditLastPlayed(session);
        break;
      case scan::F6:
        EditCumulative(session);
        break;
      case scan::F7:
        ++session.CurrentRecord;
        break;
      case scan::F8:
        --session.CurrentRecord;
        break;
      case scan::F9:
        ToggleDelete(session);
        break;
      case scan::F10:
        end = RewriteUserFile(session).End;
        break;
      default:
        break;
    }
  }
  if (session.CurrentRecord > session.Table.RecordCount)
    session.CurrentRecord = session.Table.RecordCount;
  if (session.CurrentRecord < 1) session.CurrentRecord = 1;
  return end;
}

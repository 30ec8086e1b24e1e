// Start-up, the record loop and the exit offer.
#include "editor/main_loop.h"

#include <cstdio>

#include "console/break_request.h"
#include "console/console.h"
#include "console/pc_keys.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/field_editors.h"
#include "editor/layout.h"
#include "editor/program_state.h"
#include "editor/prompts.h"
#include "editor/record_screen.h"
#include "editor/record_search.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

using namespace console;

int RunEditor(const EditorStart& start) {
  OpenConsole();
  // Ctrl-Break also cuts short a slow load or write-back.
  SetStopFlag(&console::BreakRequested);
  CheckIo(LoadUserFile());
  CurrentRecord = 1;
  if (start.Record) {
    // Clamped as F7 and F8 clamp: the upper bound first, then the lower.
    long long record = *start.Record;
    if (record > RecordCount) record = RecordCount;
    if (record < 1) record = 1;
    CurrentRecord = static_cast<int16_t>(record);
  } else if (start.FindText != nullptr) {
    int found = FirstRecordNamed(*start.FindText);
    if (found == 0) {
      CloseConsole();
      std::fprintf(stderr, "usredit: no name in %s contains \"%s\".\n", UserFilePath,
                   start.FindTextAsGiven);
      return exit_status::NoRecordFound;
    }
    CurrentRecord = static_cast<int16_t>(found);
  }
  SetBackground(colour::Black);
  ClearScreen();
  Modified = false;

  for (;;) {
    do {
      ShowRecord();
      HandleKey();
    } while (LastKey != key::Esc);

    WriteBackWithheld = false;
    if (Modified) RewriteUserFile();
    // Asked to save, the operator kept a file that changed on disk: the
    // changes stay, and so does the editor.
    if (!WriteBackWithheld) break;
  }
  ClearScreen();
  CloseConsole();
  return 0;
}

void HandleKey() {
  // Sleeps until a key arrives instead of polling KeyWaiting.
  WaitForKey();
  LastKey = GetKey();
  if (LastKey == key::Extended) {
    LastKey = GetKey();
    switch (LastKey) {
      case scan::F1:
        EditName();
        break;
      case scan::F2:
        EditHighScore();
        break;
      case scan::F3:
        EditNextQuestion();
        break;
      case scan::F4:
        EditTimesPlayed();
        break;
      case scan::F5:
        EditLastPlayed();
        break;
      case scan::F6:
        EditCumulative();
        break;
      case scan::F7:
        ++CurrentRecord;
        break;
      case scan::F8:
        --CurrentRecord;
        break;
      case scan::F9:
        ToggleDelete();
        break;
      case scan::F10:
        RewriteUserFile();
        break;
      default:
        break;
    }
  }
  if (CurrentRecord > RecordCount) CurrentRecord = RecordCount;
  if (CurrentRecord < 1) CurrentRecord = 1;
}

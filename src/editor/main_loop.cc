#include "editor/main_loop.h"

#include "console/console.h"
#include "console/pc_keys.h"
#include "editor/failure.h"
#include "editor/field_editors.h"
#include "editor/layout.h"
#include "editor/program_state.h"
#include "editor/prompts.h"
#include "editor/record_screen.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

using namespace console;

int RunEditor() {
  OpenConsole();
  CheckIo(LoadUserFile());
  CurrentRecord = 1;
  SetBackground(colour::Black);
  ClearScreen();
  Modified = false;

  do {
    ShowRecord();
    HandleKey();
  } while (LastKey != key::Esc);

  if (Modified) RewriteUserFile();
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

// The editor: start-up, the record loop until Esc, the write-back offer.
#pragma once

#include <optional>
#include <string>

#include "editor/editor_session.h"
#include "editor/run_end.h"

// Where the editor starts: record 1, or the record that --record or --find
// names; and whether it is a view (--view), which loads the file for
// reading only and changes nothing.
struct EditorStart {
  std::optional<long long> Record;           // clamped into 1 to RecordCount
  const std::u32string* FindText = nullptr;  // the first name that contains it
  const char* FindTextAsGiven = nullptr;     // for the sentence when none does
  bool ViewOnly = false;
};

// The whole editor on the session's console, file and table. Returns how
// the run ended, with the terminal already given back; a break or a leave
// under the small-window notice is caught here and ends the run.
RunEnd RunEditor(EditorSession& session, const EditorStart& start = {});

// Waits for one key and acts on it; keeps CurrentRecord within the records.
// Returns the end of the run when a write-back failed or was interrupted.
// In a view the keys that would change something ring the bell instead.
// Throws BreakRequest, or LeaveRequest for Esc under the small-window
// notice with nothing changed.
MaybeEnd HandleKey(EditorSession& session, bool viewOnly = false);

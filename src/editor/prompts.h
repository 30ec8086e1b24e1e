// The yes/no questions on the prompt row. Each returns the answer, or what
// a yes led to.
#pragma once

#include "editor/editor_session.h"
#include "editor/run_end.h"

// F9: marks the current record deleted, or unmarks it. True on a yes.
// Throws BreakRequest.
bool ToggleDelete(EditorSession& session);

struct RewriteOutcome {
  // Asked to save, the operator chose to keep a file that changed on disk
  // or is locked: the changes stay, and at exit so does the editor.
  bool Withheld = false;
  MaybeEnd End;  // a failed or interrupted write-back ends the run
};

// F10, and at exit after changes: writes the user file back from the table.
// Throws BreakRequest.
RewriteOutcome RewriteUserFile(EditorSession& session);

// Asked by the field editors before they store a value. True on a yes.
// Throws BreakRequest.
bool AskSaveChange(EditorSession& session);

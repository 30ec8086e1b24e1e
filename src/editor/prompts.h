// The yes/no questions on the prompt row. Each leaves the answer in Confirmed.
#pragma once

// F9: marks the current record deleted, or unmarks it.
void ToggleDelete();
// F10, and at exit after changes: writes the user file back from the table.
void RewriteUserFile();
// Asked by the field editors before they store a value.
void AskSaveChange();

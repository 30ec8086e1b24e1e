#pragma once

// The whole program: start-up, the record loop until Esc, the write-back
// offer. Returns the exit status.
int RunEditor();

// Waits for one key and acts on it; keeps CurrentRecord within the records.
void HandleKey();

#pragma once

#include <optional>
#include <string>

// Where the editor starts: record 1, or the record that --record or --find
// names.
struct EditorStart {
  std::optional<long long> Record;           // clamped into 1 to RecordCount
  const std::u32string* FindText = nullptr;  // the first name that contains it
  const char* FindTextAsGiven = nullptr;     // for the sentence when none does
};

// The whole program: start-up, the record loop until Esc, the write-back
// offer. Returns the exit status.
int RunEditor(const EditorStart& start = {});

// Waits for one key and acts on it; keeps CurrentRecord within the records.
void HandleKey();

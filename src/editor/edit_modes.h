// --set and --delete: changes to the user file from the command line, each
// taken as the record screen's editors take it and all of them written in
// one write-back, the editor's own.
#pragma once

#include <span>

#include "editor/command_line.h"
#include "editor/run_end.h"
#include "editor/transfer_modes.h"
#include "transfer/record_selection.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

struct ChangeRequest {
  std::span<const FieldChange> Sets;
  std::span<const RecordTarget> Deletions;
  // The records that "all" names: those --find and --played-before keep.
  transfer::RecordSelection Choice;
  const char* FindTextAsGiven = nullptr;
  const char* PlayedBeforeAsGiven = nullptr;
  ChangeReport Report;
};

// Checks every change, loads the file, applies them and writes the table
// back; a refused field, value or record writes nothing and ends with
// status 202, one sentence a fault. Records keep the numbers they were
// loaded with in the change listing.
RunEnd RunChanges(UserFile& file, UserTable& table, const ChangeRequest& request);

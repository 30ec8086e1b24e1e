// Reading an export for the import and the diff: the file's blocks through
// the import's readers, and what went wrong said on standard error.
#include "editor/import_reading.h"

#include <cstring>
#include <new>

#include "editor/command_line.h"
#include "editor/import_input.h"
#include "editor/sentences.h"
#include "userfile/user_table.h"

std::string ImportName(const char* path) {
  return std::strcmp(path, StandardInputPath) == 0 ? "standard input" : std::string(path);
}

ImportRead ReadImport(const char* path, transfer::TransferFormat format,
                      transfer::ImportOutcome& outcome, const StopFlag& stop) {
  const std::string name = ImportName(path);
  // The check keeps no more than 500 records and 20 sentences of a file of
  // any size; a memory limit below that is still a refusal with a
  // sentence, not an abort.
  try {
    ImportInput input(path, name, stop);
    if (!input.Open()) return ImportRead::Failed;
    transfer::ImportText text([&input](char* into, size_t room) { return input.Read(into, room); });
    outcome = transfer::ImportRecords(text, format, MaxUsers);
    // What a fault left unread is read too: a file too large, or one that
    // cannot be read, is refused as that.
    text.ReadToTheEnd();
    switch (input.HowItEnded()) {
      case ImportInput::Ending::End:
        // A stop during the check ends the import before its faults are
        // named.
        return stop ? ImportRead::Interrupted : ImportRead::Read;
      case ImportInput::Ending::Interrupted:
        return ImportRead::Interrupted;
      case ImportInput::Ending::Failed:
        break;
    }
    return ImportRead::Failed;
  } catch (const std::bad_alloc&) {
    Say("not enough memory to read " + name + ".");
    return ImportRead::Failed;
  }
}

void SayImportFaults(const std::string& name, const transfer::ImportOutcome& outcome) {
  SayFaults(name + ": ", outcome.Faults, outcome.UnnamedFaults);
}

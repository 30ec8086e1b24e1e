// The run of --set and --delete: check, load, apply, list, write.
#include "editor/edit_modes.h"

#include <string>
#include <vector>

#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/field_changes.h"
#include "editor/none_chosen.h"
#include "editor/sentences.h"
#include "editor/standard_output.h"
#include "editor/table_records.h"
#include "editor/unattended_write.h"
#include "transfer/change_listing.h"

namespace {

RunEnd Refused(const ChangeFaults& faults, const std::string& path) {
  SayFaults("", faults.Named, faults.Unnamed);
  Say("nothing was written to " + path + ".");
  return RunEnd::WithStatus(exit_status::ImportRefused);
}

// Each loaded record beside what the changes made of it; a record marked
// deleted has no new version.
std::vector<transfer::RecordVersions> Versions(const std::vector<UserFields>& loaded,
                                               const UserTable& table) {
  std::vector<transfer::RecordVersions> versions(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    const UserSlot& slot = table[static_cast<int>(i) + 1];
    versions[i].Number = static_cast<int>(i) + 1;
    versions[i].Old = loaded[i];
    if (slot.Deleted == 0) versions[i].New = static_cast<const UserFields&>(slot);
  }
  return versions;
}

// What was written, for the last sentence.
std::string ChangesInWords(const transfer::ChangeCount& count) {
  std::string words;
  if (count.Values > 0) words = "changed " + CountInWords(count.Values, "value", "values");
  if (count.Values > 0 && count.Removed > 0) words += " and ";
  if (count.Removed > 0) words += "removed " + CountInWords(count.Removed, "record", "records");
  return words;
}

}  // namespace

RunEnd RunChanges(UserFile& file, UserTable& table, const ChangeRequest& request) {
  const std::string& path = file.Path();
  ChangeFaults faults;
  CheckedChanges changes = CheckChanges(request.Sets, request.Deletions, faults);
  if (faults.Any()) return Refused(faults, path);

  LoadAccess access = request.Report.DryRun ? LoadAccess::ReadOnly : LoadAccess::ReadWrite;
  if (MaybeEnd end = CheckIo(LoadUserFile(file, table, access))) return *end;
  CheckRecordNumbers(changes, table.RecordCount, path, faults);
  if (faults.Any()) return Refused(faults, path);

  std::vector<UserFields> loaded = LoadedRecords(table);
  std::vector<int> chosen;
  if (changes.NamesAll()) {
    for (const transfer::NumberedRecord& r : transfer::SelectRecords(loaded, request.Choice))
      chosen.push_back(r.Number);
    if (chosen.empty())
      return NoneChosen(path, request.FindTextAsGiven, request.PlayedBeforeAsGiven);
  }
  ApplyChanges(changes, chosen, table);
  std::vector<transfer::RecordVersions> versions = Versions(loaded, table);
  transfer::ChangeCount count = transfer::CountChanges(versions);
  if (count.Removed == table.RecordCount) {
    Say("the changes would remove every record of " + path +
        ", and a user file holds at least one.");
    return Refused({}, path);
  }

  std::string listing = transfer::ListChanges(versions);
  if (request.Report.DryRun) return EndDryRun(listing, path);
  if (!count.Any()) {
    Say(path + " already holds these values; nothing was written.");
    return RunEnd::WithStatus(exit_status::Success);
  }
  if (MaybeEnd end =
          WriteBackUnattended(file, table, file.TrailingBytes(), "while the changes were made"))
    return *end;
  Say(ChangesInWords(count) + " in " + path + ".");
  if (request.Report.Verbose) return RunEnd::WithStatus(WriteStandardOutput(listing));
  return RunEnd::WithStatus(exit_status::Success);
}

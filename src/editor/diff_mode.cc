// The run of --diff. Both sides are only read: the user file and a second
// user file through the load the listing uses, an export through the
// import's reader with every record checked.
#include "editor/diff_mode.h"

#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/import_reading.h"
#include "editor/sentences.h"
#include "editor/standard_output.h"
#include "editor/table_records.h"
#include "transfer/change_listing.h"

namespace {

// The records of the other side, or the end of the run when they cannot
// be had.
MaybeEnd OtherRecords(const DiffRequest& request, UserTable& otherTable,
                      std::vector<UserFields>& records, const StopFlag& stop) {
  if (!request.OtherIsExport) {
    UserFile other(request.OtherPath);
    if (MaybeEnd end = CheckIo(LoadUserFile(other, otherTable, LoadAccess::ReadOnly))) return end;
    records = LoadedRecords(otherTable);
    return std::nullopt;
  }
  const std::string name = ImportName(request.OtherPath);
  transfer::ImportOutcome outcome;
  switch (ReadImport(request.OtherPath, request.Format, outcome, stop)) {
    case ImportRead::Read:
      break;
    case ImportRead::Interrupted:
      return RunEnd::ByBreak();
    case ImportRead::Failed:
      return RunEnd::WithStatus(exit_status::ImportRefused);
  }
  if (!outcome.Faults.empty()) {
    SayImportFaults(name, outcome);
    return RunEnd::WithStatus(exit_status::ImportRefused);
  }
  records = std::move(outcome.Records);
  return std::nullopt;
}

}  // namespace

RunEnd RunDiff(UserFile& file, UserTable& table, UserTable& otherTable, const DiffRequest& request,
               const StopFlag& stop) {
  if (MaybeEnd end = CheckIo(LoadUserFile(file, table, LoadAccess::ReadOnly))) return *end;
  std::vector<UserFields> otherRecords;
  if (MaybeEnd end = OtherRecords(request, otherTable, otherRecords, stop)) return *end;
  std::string listing =
      transfer::ListChanges(transfer::MatchByPlace(otherRecords, LoadedRecords(table)));
  if (listing.empty()) return RunEnd::WithStatus(exit_status::Success);
  int status = WriteStandardOutput(listing);
  return RunEnd::WithStatus(status == exit_status::Success ? exit_status::Differ : status);
}

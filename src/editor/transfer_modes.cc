// The records go from the user table to the transfer layer and back; the
// listing and the export open the file only to read it.
#include "editor/transfer_modes.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/import_reading.h"
#include "editor/none_chosen.h"
#include "editor/sentences.h"
#include "editor/standard_output.h"
#include "editor/table_records.h"
#include "editor/unattended_write.h"
#include "transfer/change_listing.h"
#include "transfer/record_export.h"
#include "transfer/record_import.h"
#include "transfer/record_list.h"
#include "userfile/repair_user_file.h"

namespace {

RunEnd WriteOutput(const std::string& text) {
  return RunEnd::WithStatus(WriteStandardOutput(text));
}

// Only --find and --played-before leave no record to show: a file holds
// at least one.
RunEnd NoneFound(const UserFile& file, const ShownRecords& shown) {
  return NoneChosen(file.Path(), shown.FindTextAsGiven, shown.PlayedBeforeAsGiven);
}

// The change listing of an import: the records by their place in the file.
std::string ImportChanges(const std::vector<UserFields>& loaded,
                          const std::vector<UserFields>& imported) {
  return transfer::ListChanges(transfer::MatchByPlace(loaded, imported));
}

// The imported records as the table's slots, all new.
void TakeImported(UserTable& table, const std::vector<UserFields>& records) {
  table.TakeRecords(records);
  table.Modified = true;
}

// What the repaired file was, for the sentence that says it was replaced.
std::string DamageInWords(FileDamage damage, long long size) {
  std::string bytes = " (" + std::to_string(size) + " bytes)";
  if (damage == FileDamage::Short) return "which held no whole record" + bytes;
  return "which held more than " + std::to_string(MaxUsers) + " records" + bytes;
}

// The import's records written as a new file in place of one the load
// could not take. loadFailure: the load's own failure, the end of the run
// where the name holds something the repair does not replace. Nothing once
// the new file is written and said.
MaybeEnd Repair(UserFile& file, UserTable& table, FileDamage damage, const IoResult& loadFailure) {
  const std::string& path = file.Path();
  RepairResult result = RepairUserFile(file, table, damage);
  switch (result.Outcome) {
    case RepairOutcome::Written:
      break;
    case RepairOutcome::NotRepairable:
      return RunEnd::ByFailure(loadFailure);
    case RepairOutcome::Interrupted:
      return RunEnd::ByBreak();
    case RepairOutcome::Failed:
      return RunEnd::ByFailure(result.Failure);
    case RepairOutcome::ChangedOnDisk:
    case RepairOutcome::Locked:
      Say(path +
          (result.Outcome == RepairOutcome::Locked ? " is locked by another program"
                                                   : " changed on disk while the import read it") +
          "; nothing was written.");
      return RunEnd::WithStatus(exit_status::ImportRefused);
  }
  const std::string records = CountInWords(table.RecordCount, "record", "records");
  if (damage == FileDamage::Missing) {
    Say(path + " was not there; wrote a new one with " + records + ".");
  } else {
    if (file.KeepsBackup()) Say("kept the damaged file as " + file.BackupPath() + ".");
    Say("replaced " + path + ", " + DamageInWords(damage, result.OldSize) + ", with " + records +
        ".");
  }
  return std::nullopt;
}

}  // namespace

RunEnd RunList(UserFile& file, UserTable& table, const ShownRecords& shown) {
  if (MaybeEnd end = CheckIo(LoadUserFile(file, table, LoadAccess::ReadOnly))) return *end;
  std::vector<transfer::NumberedRecord> chosen =
      transfer::SelectRecords(LoadedRecords(table), shown.Selection);
  if (chosen.empty()) return NoneFound(file, shown);
  return WriteOutput(transfer::ListRecords(chosen));
}

RunEnd RunExport(UserFile& file, UserTable& table, transfer::TransferFormat format,
                 const ShownRecords& shown) {
  if (MaybeEnd end = CheckIo(LoadUserFile(file, table, LoadAccess::ReadOnly))) return *end;
  std::vector<transfer::NumberedRecord> chosen =
      transfer::SelectRecords(LoadedRecords(table), shown.Selection);
  if (chosen.empty()) return NoneFound(file, shown);
  std::vector<UserFields> records;
  records.reserve(chosen.size());
  for (const transfer::NumberedRecord& r : chosen) records.push_back(r.Fields);
  return WriteOutput(format == transfer::TransferFormat::Csv
                         ? transfer::ExportCsv(records, shown.ByteOrderMark)
                         : transfer::ExportRecords(records, format));
}

RunEnd RunImport(UserFile& file, UserTable& table, const char* path,
                 transfer::TransferFormat format, const ChangeReport& report,
                 const StopFlag& stop) {
  const char* userFilePath = file.Path().c_str();
  transfer::ImportOutcome outcome;
  const std::string name = ImportName(path);
  switch (ReadImport(path, format, outcome, stop)) {
    case ImportRead::Read:
      break;
    case ImportRead::Interrupted:
      return RunEnd::ByBreak();
    case ImportRead::Failed:
      Say(std::string("nothing was written to ") + userFilePath + ".");
      return RunEnd::WithStatus(exit_status::ImportRefused);
  }
  if (!outcome.Faults.empty()) {
    SayImportFaults(name, outcome);
    Say(std::string("nothing was written to ") + userFilePath + ".");
    return RunEnd::WithStatus(exit_status::ImportRefused);
  }

  LoadResult load =
      LoadUserFile(file, table, report.DryRun ? LoadAccess::ReadOnly : LoadAccess::ReadWrite);
  if (load.Outcome == LoadOutcome::Failed) {
    if (std::optional<FileDamage> damage = RepairableDamage(load.Failure)) {
      if (!load.Notice.empty()) Say(load.Notice);
      // Every record would be new.
      if (report.DryRun) {
        if (!load.Failure.Detail.empty()) Say(load.Failure.Detail);
        return EndDryRun(ImportChanges({}, outcome.Records), userFilePath);
      }
      TakeImported(table, outcome.Records);
      if (MaybeEnd end = Repair(file, table, *damage, load.Failure)) return *end;
      if (report.Verbose) return WriteOutput(ImportChanges({}, outcome.Records));
      return RunEnd::WithStatus(exit_status::Success);
    }
  }
  if (MaybeEnd end = CheckIo(load)) return *end;
  int trailing = file.TrailingBytes();
  std::string listing;
  if (report.DryRun || report.Verbose)
    listing = ImportChanges(LoadedRecords(table), outcome.Records);
  if (report.DryRun) return EndDryRun(listing, userFilePath);
  TakeImported(table, outcome.Records);

  if (MaybeEnd end = WriteBackUnattended(file, table, trailing, "while the import read it"))
    return *end;
  Say("wrote " + CountInWords(table.RecordCount, "record", "records") + " to " + userFilePath +
      ".");
  if (report.Verbose) return WriteOutput(listing);
  return RunEnd::WithStatus(exit_status::Success);
}

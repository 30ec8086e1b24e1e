// The import: CSV or JSON read back into records, every value checked
// against the fields table before any record is taken. The CSV is read here,
// the JSON in json_import.cc.
#include "transfer/record_import.h"

#include <array>
#include <charconv>

#include "transfer/csv.h"
#include "transfer/import_checks.h"
#include "transfer/json_import.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

// A CSV number: an optional minus sign and decimal digits, nothing else.
void TakeCsvNumber(const FieldDescription& field, const std::string& text, UserFields& record,
                   RecordFaults& faults) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no plus sign and skips no leading space, and ptr must reach the end, so "+5",
  // " 5" and "12x" are all refused here. On overflow ptr still stands after the last digit, so an
  // overlong run of digits passes on to the range message below.
  if (text.empty() || ptr != end ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    faults.Add(std::string(field.ColumnName) + " \"" + Quoted(text) + "\" is not a whole number.");
    return;
  }
  // On overflow from_chars leaves value at 0; going on would hand TakeNumber a number the text
  // does not hold.
  if (error == std::errc::result_out_of_range) {
    faults.Add(std::string(field.ColumnName) + " " + Quoted(text) + " is far outside its range.");
    return;
  }
  TakeNumber(field, value, record, faults);
}

// "Name, LastPlayed, ... and NextQuestion", for a sentence.
std::string AllColumnNames() {
  std::string names;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    if (f > 0) names += f + 1 == RecordFields.size() ? " and " : ", ";
    names += RecordFields[f].ColumnName;
  }
  return names;
}

using ColumnOfField = std::array<int, RecordFields.size()>;

// Which column holds which field, from the header row; false if the row
// does not name each field once.
bool ReadHeader(const CsvRecord& header, ColumnOfField& column) {
  // -1 marks a field that no column has claimed yet.
  column.fill(-1);
  if (header.Fields.size() != RecordFields.size()) return false;
  for (size_t c = 0; c < header.Fields.size(); ++c) {
    size_t f = 0;
    while (f < RecordFields.size() && RecordFields[f].ColumnName != header.Fields[c]) ++f;
    // An unknown name or a second claim on a field ends it. As the column count already equals the
    // field count, passing this for each column leaves no -1 behind.
    if (f == RecordFields.size() || column[f] != -1) return false;
    column[f] = static_cast<int>(c);
  }
  return true;
}

// A syntax fault ends the reading at once, while a fault in one row's values lets the later rows
// be checked too, so one import can report several of them.
void ImportCsv(ImportText& text, int maxRecords, ImportOutcome& outcome) {
  FaultList faultList(outcome);
  CsvReader reader(text);
  CsvRecord row;
  int faultLine = 0;
  std::string fault;
  // Captures by reference, so it reports the line and sentence the latest call of Next left
  // behind.
  auto syntaxFault = [&] { faultList.Add("line " + std::to_string(faultLine) + ": " + fault); };

  switch (reader.Next(row, faultLine, fault)) {
    case CsvReader::Step::Fault:
      return syntaxFault();
    case CsvReader::Step::End:
      return faultList.Add("it holds no header row and no record.");
    case CsvReader::Step::Record:
      break;
  }
  ColumnOfField column;
  if (!ReadHeader(row, column)) {
    faultList.Add("line " + std::to_string(row.Line) +
                  ": the header row must name the six fields " + AllColumnNames() + ", once each.");
    return;
  }

  size_t count = 0;
  for (;;) {
    CsvReader::Step step = reader.Next(row, faultLine, fault);
    if (step == CsvReader::Step::Fault) return syntaxFault();
    if (step == CsvReader::Step::End) break;
    // Counted before the row is checked, so CheckCount gets the number of rows read, not of
    // records kept.
    ++count;
    RecordFaults faults(faultList, "line", static_cast<size_t>(row.Line));
    if (row.Fields.size() != RecordFields.size()) {
      // The fault is added either way; only the building of its sentence is skipped when Naming()
      // is false.
      faults.Add(faultList.Naming()
                     ? "it has " + std::to_string(row.Fields.size()) + " fields; a record has 6."
                     : "");
      continue;
    }
    UserFields record;
    for (size_t f = 0; f < RecordFields.size(); ++f) {
      // column turns table order into the row's order: if the header has Name in its third column,
      // Name's entry is 2. The size check above keeps the index inside the row.
      const std::string& value = row.Fields[column[f]];
      if (RecordFields[f].Kind == FieldKind::Text)
        TakeText(RecordFields[f], value, record, faults);
      else
        TakeCsvNumber(RecordFields[f], value, record, faults);
    }
    // Reached even when a value had a fault; ImportRecords empties Records at the end in that
    // case.
    KeepRecord(outcome, record, maxRecords);
  }
  CheckCount(count, maxRecords, faultList);
}

}  // namespace

ImportOutcome ImportRecords(ImportText& text, TransferFormat format, int maxRecords) {
  ImportOutcome outcome;
  if (format == TransferFormat::Csv) {
    ImportCsv(text, maxRecords, outcome);
  } else {
    ImportJson(text, maxRecords, outcome);
  }
  // All or nothing: a single named fault drops the good records as well, so no caller receives
  // part of an import.
  if (!outcome.Faults.empty()) outcome.Records.clear();
  return outcome;
}

ImportOutcome ImportRecords(std::string_view text, TransferFormat format, int maxRecords) {
  ImportText whole(text);
  return ImportRecords(whole, format, maxRecords);
}

}  // namespace transfer

// The import: CSV or JSON read back into records, every value checked
// against the fields table before any record is taken.
#include "transfer/record_import.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "text/code_page_text.h"
#include "text/safe_text.h"
#include "transfer/csv.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

using Json = nlohmann::json;

// The most of a value or key that a fault quotes: enough to find it in the
// import file, never a whole line of garbage.
constexpr size_t QuotedCharacters = 40;

std::string Quoted(std::string_view value) {
  return text::Excerpt(value, QuotedCharacters);
}

// Collects the faults of one record under its place ("line 4", "index 3").
class RecordFaults {
 public:
  RecordFaults(std::vector<std::string>& faults, std::string place)
      : faults_(faults), place_(std::move(place)) {}
  void Add(const std::string& sentence) { faults_.push_back(place_ + ": " + sentence); }
  bool Any() const { return count_ != faults_.size(); }

 private:
  std::vector<std::string>& faults_;
  std::string place_;
  size_t count_ = faults_.size();
};

void TakeText(const FieldDescription& field, std::string_view utf8, UserFields& record,
              RecordFaults& faults) {
  std::string bytes, reason;
  if (!text::ImportText(utf8, bytes, reason)) {
    faults.Add(std::string(field.ColumnName) + " " + reason + ".");
    return;
  }
  if (bytes.size() > static_cast<size_t>(field.Capacity)) {
    faults.Add(std::string(field.ColumnName) + " has " + std::to_string(bytes.size()) +
               " characters; at most " + std::to_string(field.Capacity) + " fit.");
    return;
  }
  SetText(record, field.Id, bytes);
}

void TakeNumber(const FieldDescription& field, long long value, UserFields& record,
                RecordFaults& faults) {
  const long long low = LowestValue(field.Kind);
  const long long high = HighestValue(field.Kind);
  if (value < low || value > high) {
    faults.Add(std::string(field.ColumnName) + " " + std::to_string(value) + " is outside " +
               std::to_string(low) + " to " + std::to_string(high) + ".");
    return;
  }
  SetNumber(record, field.Id, static_cast<int32_t>(value));
}

// A CSV number: an optional minus sign and decimal digits, nothing else.
void TakeCsvNumber(const FieldDescription& field, const std::string& text, UserFields& record,
                   RecordFaults& faults) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || ptr != end ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    faults.Add(std::string(field.ColumnName) + " \"" + Quoted(text) + "\" is not a whole number.");
    return;
  }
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

void CheckCount(size_t count, int maxRecords, std::vector<std::string>& faults) {
  if (count == 0) {
    faults.push_back("it holds no record; at least 1 is needed.");
  } else if (count > static_cast<size_t>(maxRecords)) {
    faults.push_back("it holds " + std::to_string(count) + " records; at most " +
                     std::to_string(maxRecords) + " fit in the file.");
  }
}

void ImportCsv(std::string_view text, int maxRecords, ImportOutcome& outcome) {
  std::vector<CsvRecord> rows;
  int faultLine = 0;
  std::string fault;
  if (!ReadCsv(text, rows, faultLine, fault)) {
    outcome.Faults.push_back("line " + std::to_string(faultLine) + ": " + fault);
    return;
  }
  if (rows.empty()) {
    outcome.Faults.push_back("it holds no header row and no record.");
    return;
  }

  // Which column holds which field, from the header row.
  std::array<int, RecordFields.size()> column;
  column.fill(-1);
  const CsvRecord& header = rows.front();
  bool headerGood = header.Fields.size() == RecordFields.size();
  for (size_t c = 0; headerGood && c < header.Fields.size(); ++c) {
    size_t f = 0;
    while (f < RecordFields.size() && RecordFields[f].ColumnName != header.Fields[c]) ++f;
    if (f == RecordFields.size() || column[f] != -1) headerGood = false;
    if (headerGood) column[f] = static_cast<int>(c);
  }
  if (!headerGood) {
    outcome.Faults.push_back("line " + std::to_string(header.Line) +
                             ": the header row must name the six fields " + AllColumnNames() +
                             ", once each.");
    return;
  }

  for (size_t i = 1; i < rows.size(); ++i) {
    const CsvRecord& row = rows[i];
    RecordFaults faults(outcome.Faults, "line " + std::to_string(row.Line));
    if (row.Fields.size() != RecordFields.size()) {
      faults.Add("it has " + std::to_string(row.Fields.size()) + " fields; a record has 6.");
      continue;
    }
    UserFields record;
    for (size_t f = 0; f < RecordFields.size(); ++f) {
      const std::string& value = row.Fields[column[f]];
      if (RecordFields[f].Kind == FieldKind::Text)
        TakeText(RecordFields[f], value, record, faults);
      else
        TakeCsvNumber(RecordFields[f], value, record, faults);
    }
    outcome.Records.push_back(record);
  }
  CheckCount(rows.size() - 1, maxRecords, outcome.Faults);
}

void TakeJsonValue(const Json& object, const FieldDescription& field, UserFields& record,
                   RecordFaults& faults) {
  const std::string name(field.ColumnName);
  const Json& value = object.at(name);
  if (field.Kind == FieldKind::Text) {
    if (!value.is_string()) {
      faults.Add(name + " is not a text in quotes.");
      return;
    }
    TakeText(field, value.get_ref<const std::string&>(), record, faults);
  } else if (value.is_number_unsigned() &&
             value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<long long>::max())) {
    faults.Add(name + " " + value.dump() + " is far outside its range.");
  } else if (value.is_number_integer()) {
    TakeNumber(field, value.get<long long>(), record, faults);
  } else {
    faults.Add(name + " " + value.dump() + " is not a whole number.");
  }
}

void ImportJson(std::string_view text, int maxRecords, ImportOutcome& outcome) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception& e) {
    // A syntax fault, or a number too large for any type, such as 1e500.
    // The library's own sentence, without its "[json.exception...] " tag.
    std::string what = e.what();
    size_t tag = what.find("] ");
    outcome.Faults.push_back(
        "it is not valid JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)) + ".");
    return;
  }
  if (!document.is_array()) {
    outcome.Faults.push_back("it must be a JSON array of records, [ {...}, ... ].");
    return;
  }
  for (size_t i = 0; i < document.size(); ++i) {
    const Json& object = document[i];
    RecordFaults faults(outcome.Faults, "index " + std::to_string(i));
    if (!object.is_object()) {
      faults.Add("it is not an object with the six fields.");
      continue;
    }
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const FieldDescription& field : RecordFields) known = known || key == field.ColumnName;
      if (!known) faults.Add("\"" + Quoted(key) + "\" is not one of the six fields.");
    }
    bool complete = true;
    for (const FieldDescription& field : RecordFields) {
      if (!object.contains(std::string(field.ColumnName))) {
        faults.Add("it has no " + std::string(field.ColumnName) + ".");
        complete = false;
      }
    }
    if (!complete) continue;
    UserFields record;
    for (const FieldDescription& field : RecordFields) TakeJsonValue(object, field, record, faults);
    outcome.Records.push_back(record);
  }
  CheckCount(document.size(), maxRecords, outcome.Faults);
}

}  // namespace

ImportOutcome ImportRecords(std::string_view text, TransferFormat format, int maxRecords) {
  ImportOutcome outcome;
  if (format == TransferFormat::Csv) {
    ImportCsv(text, maxRecords, outcome);
  } else {
    ImportJson(text, maxRecords, outcome);
  }
  if (!outcome.Faults.empty()) outcome.Records.clear();
  return outcome;
}

}  // namespace transfer

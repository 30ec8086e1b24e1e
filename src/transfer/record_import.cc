#include "transfer/record_import.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "text/code_page_text.h"
#include "transfer/csv.h"

namespace transfer {

namespace {

using Json = nlohmann::json;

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

template <int Capacity>
void TakeText(std::string_view name, std::string_view utf8, ShortString<Capacity>& target,
              RecordFaults& faults) {
  std::string bytes, reason;
  if (!text::ImportText(utf8, bytes, reason)) {
    faults.Add(std::string(name) + " " + reason + ".");
    return;
  }
  if (bytes.size() > Capacity) {
    faults.Add(std::string(name) + " has " + std::to_string(bytes.size()) +
               " characters; at most " + std::to_string(Capacity) + " fit.");
    return;
  }
  target = bytes;
}

template <typename Int>
void TakeNumber(std::string_view name, long long value, Int& target, RecordFaults& faults) {
  constexpr long long low = std::numeric_limits<Int>::min();
  constexpr long long high = std::numeric_limits<Int>::max();
  if (value < low || value > high) {
    faults.Add(std::string(name) + " " + std::to_string(value) + " is outside " +
               std::to_string(low) + " to " + std::to_string(high) + ".");
    return;
  }
  target = static_cast<Int>(value);
}

// A CSV number: an optional minus sign and decimal digits, nothing else.
template <typename Int>
void TakeCsvNumber(std::string_view name, const std::string& text, Int& target,
                   RecordFaults& faults) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || ptr != end ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    faults.Add(std::string(name) + " \"" + text + "\" is not a whole number.");
    return;
  }
  if (error == std::errc::result_out_of_range) {
    faults.Add(std::string(name) + " " + text + " is far outside its range.");
    return;
  }
  TakeNumber(name, value, target, faults);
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
  std::array<int, FieldNames.size()> column;
  column.fill(-1);
  const CsvRecord& header = rows.front();
  bool headerGood = header.Fields.size() == FieldNames.size();
  for (size_t c = 0; headerGood && c < header.Fields.size(); ++c) {
    size_t f = 0;
    while (f < FieldNames.size() && FieldNames[f] != header.Fields[c]) ++f;
    if (f == FieldNames.size() || column[f] != -1) headerGood = false;
    if (headerGood) column[f] = static_cast<int>(c);
  }
  if (!headerGood) {
    outcome.Faults.push_back("line " + std::to_string(header.Line) +
                             ": the header row must name the six fields Name, LastPlayed, "
                             "HighScore, Cumulative, TimesPlayed and NextQuestion, once each.");
    return;
  }

  for (size_t i = 1; i < rows.size(); ++i) {
    const CsvRecord& row = rows[i];
    RecordFaults faults(outcome.Faults, "line " + std::to_string(row.Line));
    if (row.Fields.size() != FieldNames.size()) {
      faults.Add("it has " + std::to_string(row.Fields.size()) + " fields; a record has 6.");
      continue;
    }
    auto value = [&](int f) -> const std::string& { return row.Fields[column[f]]; };
    UserFields record;
    TakeText(field::Name, value(0), record.Name, faults);
    TakeText(field::LastPlayed, value(1), record.LastPlayed, faults);
    TakeCsvNumber(field::HighScore, value(2), record.HighScore, faults);
    TakeCsvNumber(field::Cumulative, value(3), record.Cumulative, faults);
    TakeCsvNumber(field::TimesPlayed, value(4), record.TimesPlayed, faults);
    TakeCsvNumber(field::NextQuestion, value(5), record.NextQuestion, faults);
    outcome.Records.push_back(record);
  }
  CheckCount(rows.size() - 1, maxRecords, outcome.Faults);
}

template <int Capacity>
void TakeJsonText(const Json& object, std::string_view name, ShortString<Capacity>& target,
                  RecordFaults& faults) {
  const Json& value = object.at(std::string(name));
  if (!value.is_string()) {
    faults.Add(std::string(name) + " is not a text in quotes.");
    return;
  }
  TakeText(name, value.get_ref<const std::string&>(), target, faults);
}

template <typename Int>
void TakeJsonNumber(const Json& object, std::string_view name, Int& target, RecordFaults& faults) {
  const Json& value = object.at(std::string(name));
  if (value.is_number_unsigned() &&
      value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<long long>::max())) {
    faults.Add(std::string(name) + " " + value.dump() + " is far outside its range.");
  } else if (value.is_number_integer()) {
    TakeNumber(name, value.get<long long>(), target, faults);
  } else {
    faults.Add(std::string(name) + " " + value.dump() + " is not a whole number.");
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
      for (std::string_view name : FieldNames) known = known || key == name;
      if (!known) faults.Add("\"" + key + "\" is not one of the six fields.");
    }
    bool complete = true;
    for (std::string_view name : FieldNames) {
      if (!object.contains(std::string(name))) {
        faults.Add("it has no " + std::string(name) + ".");
        complete = false;
      }
    }
    if (!complete) continue;
    UserFields record;
    TakeJsonText(object, field::Name, record.Name, faults);
    TakeJsonText(object, field::LastPlayed, record.LastPlayed, faults);
    TakeJsonNumber(object, field::HighScore, record.HighScore, faults);
    TakeJsonNumber(object, field::Cumulative, record.Cumulative, faults);
    TakeJsonNumber(object, field::TimesPlayed, record.TimesPlayed, faults);
    TakeJsonNumber(object, field::NextQuestion, record.NextQuestion, faults);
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

// The bounded fault list and the value checks the two import formats share.
#include "transfer/import_checks.h"

#include "text/code_page_text.h"
#include "text/safe_text.h"

namespace transfer {

std::string Quoted(std::string_view value) {
  // A value of 45 characters comes out as its first 40 and "...".
  return text::Excerpt(value, QuotedCharacters);
}

void FaultList::Add(std::string sentence) {
  if (outcome_.Faults.size() < MaxNamedFaults) {
    outcome_.Faults.push_back(std::move(sentence));
  } else {
    ++outcome_.UnnamedFaults;
  }
}

void RecordFaults::Add(std::string_view sentence) {
  // Past the limit an empty sentence is passed just to be counted, which spares building one and
  // still lets Any() see that the record has a fault.
  if (!faults_.Naming()) return faults_.Add({});
  faults_.Add(std::string(place_) + " " + std::to_string(number_) + ": " + std::string(sentence));
}

void TakeText(const FieldDescription& field, std::string_view utf8, UserFields& record,
              RecordFaults& faults) {
  std::string bytes, reason;
  if (!text::ImportText(utf8, bytes, reason)) {
    faults.Add(std::string(field.ColumnName) + " " + reason + ".");
    return;
  }
  // Measured after conversion, when each character is one byte: "é" takes two bytes in UTF-8 but
  // one of the capacity.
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
  // Compared as long long before the value is narrowed; 4294967297 cut to 32 bits first would pass
  // as 1.
  if (value < low || value > high) {
    faults.Add(std::string(field.ColumnName) + " " + std::to_string(value) + " is outside " +
               std::to_string(low) + " to " + std::to_string(high) + ".");
    return;
  }
  SetNumber(record, field.Id, static_cast<int32_t>(value));
}

// Does not look at whether the record had faults, so a record in the outcome is not by itself a
// sign that its values were accepted.
void KeepRecord(ImportOutcome& outcome, const UserFields& record, int maxRecords) {
  if (outcome.Records.size() < static_cast<size_t>(maxRecords)) outcome.Records.push_back(record);
}

// The count must be of all records met, not the size of outcome.Records, which stops growing at
// maxRecords and so could never show that there were too many.
void CheckCount(size_t count, int maxRecords, FaultList& faults) {
  if (count == 0) {
    faults.Add("it holds no record; at least 1 is needed.");
  } else if (count > static_cast<size_t>(maxRecords)) {
    faults.Add("it holds " + std::to_string(count) + " records; at most " +
               std::to_string(maxRecords) + " fit in the file.");
  }
}

}  // namespace transfer

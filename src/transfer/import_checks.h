// What the CSV and the JSON import share: the list of faults, bounded so
// that no import file makes the messages grow without end, and the checks
// of each value against the fields table. For the import's own files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "transfer/record_import.h"
#include "userfile/record_fields.h"

namespace transfer {

// The most of a value or key that a fault quotes: enough to find it in the
// import file, never a whole line of garbage.
constexpr size_t QuotedCharacters = 40;

// The start of a value or key as a fault quotes it (text::Excerpt).
std::string Quoted(std::string_view value);

// The faults found so far, into the outcome: the first MaxNamedFaults with
// their sentences, the rest only counted, without building a sentence.
class FaultList {
 public:
  explicit FaultList(ImportOutcome& outcome) : outcome_(outcome) {}
  void Add(std::string sentence);
  // Whether the next fault is still named.
  bool Naming() const { return outcome_.Faults.size() < MaxNamedFaults; }
  size_t Count() const { return outcome_.Faults.size() + outcome_.UnnamedFaults; }

 private:
  ImportOutcome& outcome_;
};

// Collects the faults of one record under its place ("line 4", "index 3").
class RecordFaults {
 public:
  RecordFaults(FaultList& faults, const char* place, size_t number)
      : faults_(faults), place_(place), number_(number), before_(faults.Count()) {}
  void Add(std::string_view sentence);
  bool Any() const { return faults_.Count() != before_; }

 private:
  FaultList& faults_;
  const char* place_;
  size_t number_;
  size_t before_;
};

// A text field from UTF-8: every character one the code page has, and no
// more than the field's capacity.
void TakeText(const FieldDescription& field, std::string_view utf8, UserFields& record,
              RecordFaults& faults);
// A number field: the value within the field's range.
void TakeNumber(const FieldDescription& field, long long value, UserFields& record,
                RecordFaults& faults);

// Keeps the record while there is room for it; past maxRecords the records
// are only counted, and the count is a fault (CheckCount).
void KeepRecord(ImportOutcome& outcome, const UserFields& record, int maxRecords);
// 1 to maxRecords records.
void CheckCount(size_t count, int maxRecords, FaultList& faults);

}  // namespace transfer

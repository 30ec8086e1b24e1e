// The changes that --set and --delete ask for, checked as an import's
// records are: each field name against the fields table, each value by the
// field editors' own rules (editor/typed_entry.h), each record number
// against the file once it is loaded. Then applied to the table, as F1 to
// F6 and F9 apply them to one slot.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "userfile/record_fields.h"
#include "userfile/user_table.h"

// The faults found, bounded as the import's are: the first few with their
// sentences, the rest only counted.
struct ChangeFaults {
  std::vector<std::string> Named;
  size_t Unnamed = 0;
  void Add(std::string sentence);
  bool Any() const { return !Named.empty(); }
};

// A record that a change names: one number, or every record chosen.
struct ChosenRecord {
  bool All = false;
  int Number = 0;  // from 1; 0 with All
};

struct CheckedChange {
  ChosenRecord Record;
  FieldId Field = FieldId::Name;
  NameText Text;       // a text field's new value, as its editor stores it
  int32_t Number = 0;  // a number field's new value
};

struct CheckedChanges {
  std::vector<CheckedChange> Sets;      // in the order given; a later one wins
  std::vector<ChosenRecord> Deletions;  // a record removed is not changed
  bool NamesAll() const;
};

// Checks every --set and --delete that needs no file: the fields, the
// values, the record numbers' form.
CheckedChanges CheckChanges(std::span<const FieldChange> sets,
                            std::span<const RecordTarget> deletions, ChangeFaults& faults);

// Checks that every record number is one the file has.
void CheckRecordNumbers(const CheckedChanges& changes, int recordCount, const std::string& path,
                        ChangeFaults& faults);

// Applies the changes to the table's slots: deletions as marks, values as
// stored by their editors. chosen: the records that "all" names.
void ApplyChanges(const CheckedChanges& changes, std::span<const int> chosen, UserTable& table);

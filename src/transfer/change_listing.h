// The change listing: what an import, --set or --delete would change, or
// what differs between two user files, one line a change, for a person and
// for grep:
//
//   record 3: HighScore 980 -> 0
//   record 3: Name "ALICE" -> "ALICE MULLER"
//   record 7: removed Name="BOB" LastPlayed="1/2/93" HighScore=150 ...
//   record 21: added Name="CAROL" LastPlayed="" HighScore=0 ...
//
// Values are as the listing shows them (names and dates in the locale's
// character set), texts in double quotes so that their spaces show, with a
// quote inside doubled. A record that did not change gives no line.
#pragma once

#include <span>
#include <string>

#include "transfer/record_diff.h"

namespace transfer {

// The lines, in record order and, within a record, in the record screen's
// order of the fields; empty when nothing changed.
std::string ListChanges(std::span<const RecordVersions> records);

struct ChangeCount {
  int Values = 0;   // changed values of records in both versions
  int Removed = 0;  // records only in the old version
  int Added = 0;    // records only in the new version
  bool Any() const { return Values + Removed + Added > 0; }
};

ChangeCount CountChanges(std::span<const RecordVersions> records);

}  // namespace transfer

// Records read back from CSV or JSON in the export's form, each checked
// against what the file can hold. Nothing here touches the user file: the
// caller writes the records only when no record has a fault.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transfer/import_text.h"
#include "transfer/transfer_format.h"
#include "userfile/user_record.h"

namespace transfer {

// The most faults an import names; the rest are counted.
constexpr size_t MaxNamedFaults = 20;

struct ImportOutcome {
  std::vector<UserFields> Records;  // in the import's order; complete only without faults
  // One sentence a fault, each naming where it is: "line 4: ..." in CSV,
  // "index 3: ..." in JSON (the place in the array, from 0, as jq counts).
  // At most MaxNamedFaults; each quotes at most the start of a value.
  std::vector<std::string> Faults;
  size_t UnnamedFaults = 0;  // faults found beyond those named
};

// The limits checked: a name of at most 25 and a date of at most 8
// characters, each one that code page 437 has; the three 16-bit numbers
// within -32768 to 32767 and Cumulative within the signed 32-bit range;
// 1 to maxRecords records. CSV needs a header row naming the six fields, in
// any order; a JSON record needs the six fields, each once, and no others,
// and holds no array or object. The text is read as it arrives: memory holds
// the records kept, the faults named, one block of the text and the value
// being read, whatever the text's size.
ImportOutcome ImportRecords(ImportText& text, TransferFormat format, int maxRecords);
// The same, of a text given whole.
ImportOutcome ImportRecords(std::string_view text, TransferFormat format, int maxRecords);

}  // namespace transfer

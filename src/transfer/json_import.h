// The JSON half of the import (record_import.h): an array of objects, read
// as the parser goes, without building the document.
#pragma once

#include "transfer/import_text.h"
#include "transfer/record_import.h"

namespace transfer {

// Adds the records and the faults of the text to the outcome.
void ImportJson(ImportText& text, int maxRecords, ImportOutcome& outcome);

}  // namespace transfer

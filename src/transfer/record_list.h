// Every record as an aligned table for reading in a terminal or a pager:
// the record number, the six values in the record screen's order and the
// average score, under a header line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "transfer/record_selection.h"
#include "userfile/user_record.h"

namespace transfer {

// The headings of the two columns that are not fields of the record; the
// fields' own are in the fields table.
constexpr std::string_view ListRecordHeading = "Record";
constexpr std::string_view ListAverageHeading = "Average";

// Names and dates come out as their screen glyphs in the locale's character
// set (see text::AppendLocaleText); no byte of a record reaches the table as a
// control code. Lines end with a line feed and carry no trailing spaces.
std::string ListRecords(std::span<const UserFields> records);
// The same, each record under its own number in the file.
std::string ListRecords(std::span<const NumberedRecord> records);

}  // namespace transfer

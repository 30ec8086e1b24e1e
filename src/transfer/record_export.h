// Every record as stored, as CSV or JSON in UTF-8, so that an import of the
// result gives back the same records. Numbers are written as they are,
// negative ones and ones the field editors would refuse included.
#pragma once

#include <span>
#include <string>

#include "transfer/transfer_format.h"
#include "userfile/user_record.h"

namespace transfer {

// A header row with the field names, then one row a record; the two texts
// always in quotes, so that spaces at their ends are plainly part of them.
// byteOrderMark: first the UTF-8 byte order mark, for spreadsheets.
std::string ExportCsv(std::span<const UserFields> records, bool byteOrderMark = false);

// An array of objects, one a line, each with the six fields by name.
std::string ExportJson(std::span<const UserFields> records);

std::string ExportRecords(std::span<const UserFields> records, TransferFormat format);

}  // namespace transfer

// The two forms an export writes and an import reads. The fields' names in
// them are in the record fields table (userfile/record_fields.h).
#pragma once

namespace transfer {

enum class TransferFormat { Csv, Json };

}  // namespace transfer

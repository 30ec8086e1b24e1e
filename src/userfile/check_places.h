// Where each check of the load and the write-back sits, for the run-time
// error report (two groups of four hexadecimal digits: segment and offset).
#pragma once

#include <cstdint>

#include "userfile/io_result.h"

// Reports and tests name these values: never renumber one; a new check gets
// a new value. Retired, so never reused: 0001:0030 (a seek before the read),
// 0002:0020 (the seek before an in-place overwrite, now part of its write)
// and 0002:0008 (following a link at write-back).
namespace place {
constexpr uint16_t LoadSegment = 0x0001;
constexpr uint16_t WriteSegment = 0x0002;
constexpr CheckPlace LoadOpen{LoadSegment, 0x0010};
constexpr CheckPlace LoadSize{LoadSegment, 0x0020};
constexpr CheckPlace LoadCount{LoadSegment, 0x0028};
constexpr CheckPlace LoadRead{LoadSegment, 0x0040};
constexpr CheckPlace LoadClose{LoadSegment, 0x0050};
constexpr CheckPlace LoadFolder{LoadSegment, 0x0058};  // new: resolving the file's folder
constexpr CheckPlace LoadSettle{LoadSegment, 0x0060};  // new: a file that keeps changing
constexpr CheckPlace WriteOpen{WriteSegment, 0x0010};
constexpr CheckPlace WriteCreate{WriteSegment, 0x0018};
constexpr CheckPlace WriteRecord{WriteSegment, 0x0030};
constexpr CheckPlace WriteTruncate{WriteSegment, 0x0034};
constexpr CheckPlace WriteSync{WriteSegment, 0x0038};
constexpr CheckPlace WritePermissions{WriteSegment, 0x003C};
constexpr CheckPlace WriteClose{WriteSegment, 0x0040};
constexpr CheckPlace WriteRename{WriteSegment, 0x0048};
constexpr CheckPlace WriteSyncFolder{WriteSegment, 0x0050};
constexpr CheckPlace WriteCompare{WriteSegment, 0x0058};  // new: reading the file to compare
constexpr CheckPlace WriteJournal{WriteSegment, 0x0060};  // the in-place rewrite's journal
constexpr CheckPlace WriteBackup{WriteSegment, 0x0068};   // new: the --backup copy
// The import's repair of a file the load cannot take.
constexpr uint16_t RepairSegment = 0x0003;
constexpr CheckPlace RepairFolder{RepairSegment, 0x0010};  // the folder of a missing file
constexpr CheckPlace RepairPlace{RepairSegment, 0x0020};   // the new file put under the name
}  // namespace place

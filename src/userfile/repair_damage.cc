// Which failures of the load a repair may mend: the same on every system.
#include "userfile/error_numbers.h"
#include "userfile/repair_user_file.h"

std::optional<FileDamage> RepairableDamage(const IoResult& loadFailure) {
  switch (loadFailure.ErrorNumber) {
    case error_number::FileNotFound:
      return FileDamage::Missing;
    case error_number::ShortRead:
      return FileDamage::Short;
    case error_number::TooManyRecords:
      return FileDamage::TooLong;
    default:
      return std::nullopt;
  }
}

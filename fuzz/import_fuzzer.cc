// Fuzzes the import reader: any text, read as CSV or JSON, either gives
// faults and no records, or records that export and import back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/record_export.h"
#include "transfer/record_import.h"

namespace {

bool Same(const UserFields& a, const UserFields& b) {
  return a.Name == b.Name && a.LastPlayed == b.LastPlayed && a.HighScore == b.HighScore &&
         a.Cumulative == b.Cumulative && a.TimesPlayed == b.TimesPlayed &&
         a.NextQuestion == b.NextQuestion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto format = data[0] % 2 == 0 ? transfer::TransferFormat::Csv : transfer::TransferFormat::Json;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  transfer::ImportOutcome first = transfer::ImportRecords(text, format, 500);
  if (!first.Faults.empty()) {
    if (!first.Records.empty()) std::abort();
    return 0;
  }
  if (first.Records.empty() || first.Records.size() > 500) std::abort();
  transfer::ImportOutcome again =
      transfer::ImportRecords(transfer::ExportRecords(first.Records, format), format, 500);
  if (!again.Faults.empty() || again.Records.size() != first.Records.size()) std::abort();
  for (size_t i = 0; i < first.Records.size(); ++i)
    if (!Same(first.Records[i], again.Records[i])) std::abort();
  return 0;
}

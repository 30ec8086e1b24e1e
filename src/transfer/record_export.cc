#include "transfer/record_export.h"

#include <nlohmann/json.hpp>

#include "text/code_page_text.h"
#include "transfer/csv.h"

namespace transfer {

namespace {

std::string Utf8(std::string_view bytes) {
  std::string out;
  text::AppendExportText(out, bytes);
  return out;
}

}  // namespace

std::string ExportCsv(std::span<const UserFields> records) {
  std::string out;
  for (size_t i = 0; i < FieldNames.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, FieldNames[i], false);
  }
  EndCsvRecord(out);
  for (const UserFields& r : records) {
    AppendCsvField(out, Utf8(r.Name.View()), true);
    out += ',';
    AppendCsvField(out, Utf8(r.LastPlayed.View()), true);
    for (long long number :
         {static_cast<long long>(r.HighScore), static_cast<long long>(r.Cumulative),
          static_cast<long long>(r.TimesPlayed), static_cast<long long>(r.NextQuestion)}) {
      out += ',';
      out += std::to_string(number);
    }
    EndCsvRecord(out);
  }
  return out;
}

std::string ExportJson(std::span<const UserFields> records) {
  std::string out = "[";
  for (size_t i = 0; i < records.size(); ++i) {
    const UserFields& r = records[i];
    nlohmann::ordered_json object;
    object[std::string(field::Name)] = Utf8(r.Name.View());
    object[std::string(field::LastPlayed)] = Utf8(r.LastPlayed.View());
    object[std::string(field::HighScore)] = r.HighScore;
    object[std::string(field::Cumulative)] = r.Cumulative;
    object[std::string(field::TimesPlayed)] = r.TimesPlayed;
    object[std::string(field::NextQuestion)] = r.NextQuestion;
    out += i == 0 ? "\n" : ",\n";
    out += object.dump();
  }
  out += "\n]\n";
  return out;
}

std::string ExportRecords(std::span<const UserFields> records, TransferFormat format) {
  return format == TransferFormat::Csv ? ExportCsv(records) : ExportJson(records);
}

}  // namespace transfer

// The export: the records in the fields table's order, as CSV or JSON.
#include "transfer/record_export.h"

#include <nlohmann/json.hpp>

#include "text/code_page_text.h"
#include "transfer/csv.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

// Both exports pass their texts through here: the stored bytes are code page text, and dump()
// throws on a string that is not valid UTF-8.
std::string Utf8(std::string_view bytes) {
  std::string out;
  text::AppendExportText(out, bytes);
  return out;
}

}  // namespace

std::string ExportCsv(std::span<const UserFields> records, bool byteOrderMark) {
  std::string out(byteOrderMark ? Utf8ByteOrderMark : "");
  for (const FieldDescription& field : RecordFields) {
    // The comma goes before each field but the first, so no row ends in one.
    if (field.Id != RecordFields.front().Id) out += ',';
    AppendCsvField(out, field.ColumnName, false);
  }
  EndCsvRecord(out);
  for (const UserFields& r : records) {
    for (const FieldDescription& field : RecordFields) {
      if (field.Id != RecordFields.front().Id) out += ',';
      if (field.Kind == FieldKind::Text)
        AppendCsvField(out, Utf8(TextOf(r, field.Id)), true);
      else
        out += std::to_string(NumberOf(r, field.Id));
    }
    EndCsvRecord(out);
  }
  return out;
}

std::string ExportJson(std::span<const UserFields> records) {
  std::string out = "[";
  for (size_t i = 0; i < records.size(); ++i) {
    const UserFields& r = records[i];
    // An ordered_json keeps its keys in the order they were added, here the table's; a plain json
    // object would sort them by name.
    nlohmann::ordered_json object;
    for (const FieldDescription& field : RecordFields) {
      std::string name(field.ColumnName);
      if (field.Kind == FieldKind::Text)
        object[name] = Utf8(TextOf(r, field.Id));
      else
        object[name] = NumberOf(r, field.Id);
    }
    // The separator comes before each object, so no comma follows the last one; an empty span
    // gives just the two brackets on lines of their own.
    out += i == 0 ? "\n" : ",\n";
    out += object.dump();
  }
  out += "\n]\n";
  return out;
}

// CSV written through here has no byte order mark, since ExportCsv leaves it out by default.
std::string ExportRecords(std::span<const UserFields> records, TransferFormat format) {
  return format == TransferFormat::Csv ? ExportCsv(records) : ExportJson(records);
}

}  // namespace transfer

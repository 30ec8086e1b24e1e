// The export: the records in the fields table's order, as CSV or JSON. The
// JSON is written here as nlohmann's dump writes an object of the six
// fields (its tests compare the two), without building one for each record.
#include "transfer/record_export.h"

#include <cstdio>

#include "text/code_page_text.h"
#include "transfer/csv.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

std::string Utf8(std::string_view bytes) {
  std::string out;
  text::AppendExportText(out, bytes);
  return out;
}

// A JSON string as the library escapes one: the quote, the backslash and
// the control characters escaped (those without a short escape as \u00xx),
// everything else as it is, UTF-8 included.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string ExportCsv(std::span<const UserFields> records, bool byteOrderMark) {
  std::string out(byteOrderMark ? Utf8ByteOrderMark : "");
  for (const FieldDescription& field : RecordFields) {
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
    out += i == 0 ? "\n{" : ",\n{";
    for (const FieldDescription& field : RecordFields) {
      if (field.Id != RecordFields.front().Id) out += ',';
      AppendJsonString(out, field.ColumnName);
      out += ':';
      if (field.Kind == FieldKind::Text)
        AppendJsonString(out, Utf8(TextOf(r, field.Id)));
      else
        out += std::to_string(NumberOf(r, field.Id));
    }
    out += '}';
  }
  out += "\n]\n";
  return out;
}

std::string ExportRecords(std::span<const UserFields> records, TransferFormat format) {
  return format == TransferFormat::Csv ? ExportCsv(records) : ExportJson(records);
}

}  // namespace transfer

// The export: the records in the fields table's order, as CSV or JSON. The
// JSON is written here as nlohmann's dump writes an object of the six
// fields (its tests compare the two), without building one for each record.
#include "transfer/record_export.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "text/code_page_text.h"
#include "transfer/csv.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

// The bytes' UTF-8, in room that is used again.
std::string_view Utf8(std::string_view bytes, std::string& room) {
  room.clear();
  text::AppendExportText(room, bytes);
  return room;
}

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<size_t>(end - digits));
}

// A JSON string as the library escapes one: the quote, the backslash and
// the control characters escaped (those without a short escape as \u00xx),
// everything else as it is, UTF-8 included.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  size_t plain = 0;  // where the bytes not yet written start
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8, plain, i - plain);
    plain = i + 1;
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
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
        out += escape;
      }
    }
  }
  out.append(utf8, plain, std::string_view::npos);
  out += '"';
}

}  // namespace

std::string ExportCsv(std::span<const UserFields> records, bool byteOrderMark) {
  std::string out(byteOrderMark ? Utf8ByteOrderMark : "");
  out.reserve(out.size() + (records.size() + 1) * 80);
  for (const FieldDescription& field : RecordFields) {
    if (field.Id != RecordFields.front().Id) out += ',';
    AppendCsvField(out, field.ColumnName, false);
  }
  EndCsvRecord(out);
  std::string text;  // a text field's UTF-8, room kept from record to record
  for (const UserFields& r : records) {
    for (const FieldDescription& field : RecordFields) {
      if (field.Id != RecordFields.front().Id) out += ',';
      if (field.Kind == FieldKind::Text) {
        AppendCsvField(out, Utf8(TextOf(r, field.Id), text), true);
      } else {
        AppendNumber(out, NumberOf(r, field.Id));
      }
    }
    EndCsvRecord(out);
  }
  return out;
}

std::string ExportJson(std::span<const UserFields> records) {
  // The names as each object gives them: {"Name": for the first field,
  // ,"LastPlayed": and so on for the others.
  std::array<std::string, RecordFields.size()> keys;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    keys[f].push_back(f == 0 ? '{' : ',');
    AppendJsonString(keys[f], RecordFields[f].ColumnName);
    keys[f] += ':';
  }
  std::string out = "[";
  out.reserve(records.size() * 160);
  std::string text;
  for (size_t i = 0; i < records.size(); ++i) {
    const UserFields& r = records[i];
    out += i == 0 ? "\n" : ",\n";
    for (size_t f = 0; f < RecordFields.size(); ++f) {
      const FieldDescription& field = RecordFields[f];
      out += keys[f];
      if (field.Kind == FieldKind::Text) {
        AppendJsonString(out, Utf8(TextOf(r, field.Id), text));
      } else {
        AppendNumber(out, NumberOf(r, field.Id));
      }
    }
    out += '}';
  }
  out += "\n]\n";
  return out;
}

// CSV written through here has no byte order mark, since ExportCsv leaves it out by default.
std::string ExportRecords(std::span<const UserFields> records, TransferFormat format) {
  return format == TransferFormat::Csv ? ExportCsv(records) : ExportJson(records);
}

}  // namespace transfer

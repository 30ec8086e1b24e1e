// A reader and writer of our own rather than libcsv: the whole grammar fits
// in one small loop, and it keeps the line each record starts on.
#include "transfer/csv.h"

namespace transfer {

void AppendCsvField(std::string& out, std::string_view field, bool quoted) {
  if (!quoted) quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void EndCsvRecord(std::string& out) {
  out += "\r\n";
}

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, int& faultLine,
             std::string& fault) {
  records.clear();
  size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  int line = 1;
  // Takes a line end at `at` if there is one: CR LF, LF or CR alone.
  auto lineEnd = [&]() {
    if (at < text.size() && text[at] == '\r') {
      ++at;
      if (at < text.size() && text[at] == '\n') ++at;
    } else if (at < text.size() && text[at] == '\n') {
      ++at;
    } else {
      return false;
    }
    ++line;
    return true;
  };

  while (at < text.size()) {
    if (lineEnd()) continue;  // an empty line
    CsvRecord record;
    record.Line = line;
    for (;;) {
      std::string field;
      if (text[at] == '"') {
        int opened = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            faultLine = opened;
            fault = "a quoted field is not closed before the end of the file.";
            return false;
          }
          char c = text[at];
          if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            at += 2;
          } else if (c == '"') {
            ++at;
            break;
          } else {
            if (c == '\n' || (c == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) ++line;
            field += c;
            ++at;
          }
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          faultLine = line;
          fault = "a closing quote is followed by text; a quote inside a field is written twice.";
          return false;
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          if (text[at] == '"') {
            faultLine = line;
            fault = "a quote stands inside a field that does not start with one.";
            return false;
          }
          field += text[at++];
        }
      }
      record.Fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        if (at >= text.size()) {
          record.Fields.emplace_back();
          break;
        }
        continue;
      }
      lineEnd();
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace transfer

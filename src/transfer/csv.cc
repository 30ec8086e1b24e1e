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
  for (size_t quote; (quote = field.find('"')) != std::string_view::npos;
       field.remove_prefix(quote + 1)) {
    out.append(field, 0, quote + 1);
    out += '"';
  }
  out += field;
  out += '"';
}

void EndCsvRecord(std::string& out) {
  out += "\r\n";
}

CsvReader::CsvReader(ImportText& text) : text_(text) {
  bool byteOrderMark = true;
  for (size_t i = 0; i < Utf8ByteOrderMark.size(); ++i)
    byteOrderMark =
        byteOrderMark && text_.Peek(i) == static_cast<unsigned char>(Utf8ByteOrderMark[i]);
  if (byteOrderMark) text_.Skip(Utf8ByteOrderMark.size());
}

// Takes a line end at the reading place if there is one: CR LF, LF or CR alone.
bool CsvReader::LineEnd() {
  if (text_.Peek() == '\r') {
    text_.Skip();
    if (text_.Peek() == '\n') text_.Skip();
  } else if (text_.Peek() == '\n') {
    text_.Skip();
  } else {
    return false;
  }
  ++line_;
  return true;
}

bool CsvReader::ReadQuoted(std::string& field, int& faultLine, std::string& fault) {
  int opened = line_;
  text_.Skip();
  for (;;) {
    int c = text_.Peek();
    if (c < 0) {
      faultLine = opened;
      fault = "a quoted field is not closed before the end of the file.";
      return false;
    }
    if (c == '"' && text_.Peek(1) == '"') {
      field += '"';
      text_.Skip(2);
    } else if (c == '"') {
      text_.Skip();
      break;
    } else {
      if (c == '\n' || (c == '\r' && text_.Peek(1) != '\n')) ++line_;
      field += static_cast<char>(c);
      text_.Skip();
    }
  }
  int after = text_.Peek();
  if (after >= 0 && after != ',' && after != '\r' && after != '\n') {
    faultLine = line_;
    fault = "a closing quote is followed by text; a quote inside a field is written twice.";
    return false;
  }
  return true;
}

bool CsvReader::ReadPlain(std::string& field, int& faultLine, std::string& fault) {
  for (int c = text_.Peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = text_.Peek()) {
    if (c == '"') {
      faultLine = line_;
      fault = "a quote stands inside a field that does not start with one.";
      return false;
    }
    field += static_cast<char>(c);
    text_.Skip();
  }
  return true;
}

CsvReader::Step CsvReader::Next(CsvRecord& record, int& faultLine, std::string& fault) {
  if (failed_) return Step::Fault;
  while (LineEnd()) {
  }  // empty lines
  if (text_.AtEnd()) return Step::End;
  record.Line = line_;
  record.Fields.clear();
  for (;;) {
    std::string field;
    bool good = text_.Peek() == '"' ? ReadQuoted(field, faultLine, fault)
                                    : ReadPlain(field, faultLine, fault);
    if (!good) {
      failed_ = true;
      return Step::Fault;
    }
    record.Fields.push_back(std::move(field));
    if (text_.Peek() == ',') {
      text_.Skip();
      if (text_.AtEnd()) {
        record.Fields.emplace_back();
        break;
      }
      continue;
    }
    LineEnd();
    break;
  }
  return Step::Record;
}

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, int& faultLine,
             std::string& fault) {
  records.clear();
  ImportText whole(text);
  CsvReader reader(whole);
  CsvRecord record;
  for (;;) {
    switch (reader.Next(record, faultLine, fault)) {
      case CsvReader::Step::Record:
        records.push_back(record);
        break;
      case CsvReader::Step::End:
        return true;
      case CsvReader::Step::Fault:
        return false;
    }
  }
}

}  // namespace transfer

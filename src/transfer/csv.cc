// A reader and writer of our own rather than libcsv: the whole grammar fits
// in one small loop, and it keeps the line each record starts on.
#include "transfer/csv.h"

namespace transfer {

// Writes no separator; the caller puts the commas between fields. An empty field that is not
// quoted adds nothing, so a record of just one such field reads back as an empty line and is
// skipped.
void AppendCsvField(std::string& out, std::string_view field, bool quoted) {
  if (!quoted) quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // Doubles each inner quote, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void EndCsvRecord(std::string& out) {
  out += "\r\n";
}

// Keeps a view, not a copy: the text must outlive the reader.
CsvReader::CsvReader(std::string_view text)
    : text_(text), at_(text.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0) {}

// Takes a line end at the reading place if there is one: CR LF, LF or CR alone.
bool CsvReader::LineEnd() {
  if (at_ < text_.size() && text_[at_] == '\r') {
    ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
  } else if (at_ < text_.size() && text_[at_] == '\n') {
    ++at_;
  } else {
    return false;
  }
  ++line_;
  return true;
}

// Starts on the opening quote and leaves the reading place on the comma, line end or end of text
// after the closing one, where Next goes on.
bool CsvReader::ReadQuoted(std::string& field, int& faultLine, std::string& fault) {
  int opened = line_;
  ++at_;
  for (;;) {
    if (at_ >= text_.size()) {
      // Names the line of the opening quote, since line_ has by now run on to the end of the text.
      faultLine = opened;
      fault = "a quoted field is not closed before the end of the file.";
      return false;
    }
    char c = text_[at_];
    if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      field += '"';
      at_ += 2;
    } else if (c == '"') {
      ++at_;
      break;
    } else {
      // CR LF inside a field counts as one line, at its LF; a CR counts only when no LF follows.
      // Later records would otherwise get wrong line numbers.
      if (c == '\n' || (c == '\r' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n'))) ++line_;
      field += c;
      ++at_;
    }
  }
  if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n') {
    faultLine = line_;
    fault = "a closing quote is followed by text; a quote inside a field is written twice.";
    return false;
  }
  return true;
}

bool CsvReader::ReadPlain(std::string& field, int& faultLine, std::string& fault) {
  while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n') {
    if (text_[at_] == '"') {
      faultLine = line_;
      fault = "a quote stands inside a field that does not start with one.";
      return false;
    }
    field += text_[at_++];
  }
  return true;
}

CsvReader::Step CsvReader::Next(CsvRecord& record, int& faultLine, std::string& fault) {
  if (failed_) return Step::Fault;
  while (LineEnd()) {
  }  // empty lines
  if (at_ >= text_.size()) return Step::End;
  // Taken after the empty lines are skipped and before the fields are read, as a quoted field may
  // move line_ on.
  record.Line = line_;
  record.Fields.clear();
  for (;;) {
    std::string field;
    bool good = text_[at_] == '"' ? ReadQuoted(field, faultLine, fault)
                                  : ReadPlain(field, faultLine, fault);
    if (!good) {
      failed_ = true;
      return Step::Fault;
    }
    record.Fields.push_back(std::move(field));
    if (at_ < text_.size() && text_[at_] == ',') {
      ++at_;
      // A comma at the very end still begins an empty field, so "a," gives two fields. It is added
      // here because the loop reads text_[at_], which needs a character to be left.
      if (at_ >= text_.size()) {
        record.Fields.emplace_back();
        break;
      }
      continue;
    }
    // The result does not matter: the end of the text ends a record as well as a line end does.
    LineEnd();
    break;
  }
  return Step::Record;
}

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, int& faultLine,
             std::string& fault) {
  records.clear();
  CsvReader reader(text);
  CsvRecord record;
  for (;;) {
    switch (reader.Next(record, faultLine, fault)) {
      case CsvReader::Step::Record:
        // Copied, because Next clears and refills the same record. Records read before a fault
        // stay in the list.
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

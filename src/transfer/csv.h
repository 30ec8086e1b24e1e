// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records ended by CR LF, a field in double quotes when it holds a comma, a
// quote or a line break, and a quote inside it doubled. The reader also takes
// LF alone as a line end, skips empty lines and a UTF-8 byte order mark at the
// start, and says on which line each record starts, so that a fault can be
// shown where an editor or spreadsheet shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transfer/import_text.h"

namespace transfer {

// What a spreadsheet looks for at the start of a file to read it as UTF-8;
// the reader skips it, and the export writes it on request.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends one field, in quotes when quoted is true or the field needs them.
void AppendCsvField(std::string& out, std::string_view field, bool quoted);
// Ends a record.
void EndCsvRecord(std::string& out);

struct CsvRecord {
  int Line = 0;  // the line the record starts on, from 1
  std::vector<std::string> Fields;
};

// Reads the text one record at a time as it arrives, so that a large import
// is checked without holding more of it than the record being read.
class CsvReader {
 public:
  enum class Step { Record, End, Fault };

  explicit CsvReader(ImportText& text);
  // The next record; on a syntax fault, the line and one sentence in
  // faultLine and fault, and every later call gives Fault again.
  Step Next(CsvRecord& record, int& faultLine, std::string& fault);

 private:
  bool LineEnd();
  bool ReadQuoted(std::string& field, int& faultLine, std::string& fault);
  bool ReadPlain(std::string& field, int& faultLine, std::string& fault);

  ImportText& text_;
  int line_ = 1;
  bool failed_ = false;
};

// Splits the whole text into records. On a syntax fault returns false, with
// the line and one sentence in faultLine and fault.
bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, int& faultLine,
             std::string& fault);

}  // namespace transfer

/*
 * Converts test records to the 45-byte file layout and turns file bytes back into one line of text
 * per record. Both overloads of DescribeRecords work on bytes, so records a test wrote down and
 * records read from a file pass through the same cuts and compare equal when their significant
 * content does.
 */
#include "support/record_bytes.h"

namespace {
// Lowest byte first: 0x1234 in two bytes is stored as 0x34, 0x12.
void PutLittleEndian(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
}  // namespace

std::vector<unsigned char> RecordBytes(const TestRecord& record) {
  // Starting from the filler leaves it in the cells that a short name or date doesn't reach. The
  // name's length byte is at 0 and its text at 1 to 25, the date's at 32 and 33 to 40.
  std::vector<unsigned char> out(45, record.filler);
  // A stored length of 0 or more wins over the text's own, so a test can write a length byte that
  // disagrees with the text.
  out[0] =
      static_cast<unsigned char>(record.nameLength >= 0 ? record.nameLength : record.name.size());
  for (size_t i = 0; i < record.name.size() && i < 25; ++i) out[1 + i] = record.name[i];
  PutLittleEndian(out, 26, static_cast<uint16_t>(record.timesPlayed), 2);
  PutLittleEndian(out, 28, static_cast<uint16_t>(record.highScore), 2);
  PutLittleEndian(out, 30, static_cast<uint16_t>(record.nextQuestion), 2);
  out[32] =
      static_cast<unsigned char>(record.dateLength >= 0 ? record.dateLength : record.date.size());
  for (size_t i = 0; i < record.date.size() && i < 8; ++i) out[33 + i] = record.date[i];
  PutLittleEndian(out, 41, static_cast<uint32_t>(record.cumulative), 4);
  return out;
}

std::vector<unsigned char> FileBytes(const std::vector<TestRecord>& records) {
  std::vector<unsigned char> out;
  for (const auto& r : records) {
    auto bytes = RecordBytes(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

namespace {
int16_t Int16At(const unsigned char* p) {
  // The cast restores the sign: bytes 0xFF, 0xFF make 65535, which becomes -1.
  return static_cast<int16_t>(p[0] | p[1] << 8);
}
}  // namespace

std::string DescribeFields(std::string_view name, int16_t timesPlayed, int16_t highScore,
                           int16_t nextQuestion, std::string_view date, int32_t cumulative) {
  return std::string(name) + "|" + std::to_string(timesPlayed) + "|" + std::to_string(highScore) +
         "|" + std::to_string(nextQuestion) + "|" + std::string(date) + "|" +
         std::to_string(cumulative);
}

std::vector<std::string> DescribeRecords(const std::vector<unsigned char>& file) {
  std::vector<std::string> out;
  // A tail shorter than 45 bytes is not described.
  for (size_t at = 0; at + 45 <= file.size(); at += 45) {
    const unsigned char* r = &file[at];
    // A length byte above the capacity is cut to it, so 255 reads 25 characters and not the fields
    // behind the name.
    size_t nameLength = r[0] > 25 ? 25 : r[0];
    size_t dateLength = r[32] > 8 ? 8 : r[32];
    int32_t cumulative =
        static_cast<int32_t>(r[41] | r[42] << 8 | r[43] << 16 | static_cast<uint32_t>(r[44]) << 24);
    out.push_back(DescribeFields(
        std::string_view(reinterpret_cast<const char*>(r + 1), nameLength), Int16At(r + 26),
        Int16At(r + 28), Int16At(r + 30),
        std::string_view(reinterpret_cast<const char*>(r + 33), dateLength), cumulative));
  }
  return out;
}

std::vector<std::string> DescribeRecords(const std::vector<TestRecord>& records) {
  return DescribeRecords(FileBytes(records));
}

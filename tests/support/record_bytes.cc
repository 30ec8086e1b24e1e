#include "support/record_bytes.h"

namespace {
void PutLittleEndian(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
}  // namespace

std::vector<unsigned char> RecordBytes(const RecordSpec& spec) {
  std::vector<unsigned char> out(45, spec.filler);
  out[0] = static_cast<unsigned char>(spec.nameLength >= 0 ? spec.nameLength : spec.name.size());
  for (size_t i = 0; i < spec.name.size() && i < 25; ++i) out[1 + i] = spec.name[i];
  PutLittleEndian(out, 26, static_cast<uint16_t>(spec.timesPlayed), 2);
  PutLittleEndian(out, 28, static_cast<uint16_t>(spec.highScore), 2);
  PutLittleEndian(out, 30, static_cast<uint16_t>(spec.nextQuestion), 2);
  out[32] = static_cast<unsigned char>(spec.dateLength >= 0 ? spec.dateLength : spec.date.size());
  for (size_t i = 0; i < spec.date.size() && i < 8; ++i) out[33 + i] = spec.date[i];
  PutLittleEndian(out, 41, static_cast<uint32_t>(spec.cumulative), 4);
  return out;
}

std::vector<unsigned char> FileBytes(const std::vector<RecordSpec>& records) {
  std::vector<unsigned char> out;
  for (const auto& r : records) {
    auto bytes = RecordBytes(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

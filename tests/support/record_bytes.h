// Builds user records byte by byte for tests, independently of the encoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TestRecord {
  std::string name;
  int16_t timesPlayed = 0;
  int16_t highScore = 0;
  int16_t nextQuestion = 0;
  std::string date;
  int32_t cumulative = 0;
  int nameLength = -1;  // length byte to store; -1: the name's own length
  int dateLength = -1;
  unsigned char filler = 0;  // the cells behind each text
};

// 45 bytes in the file layout.
std::vector<unsigned char> RecordBytes(const TestRecord& record);

// The significant content of one record as one line, the fields in the
// file's order: "NAME|times|high|next|date|cumulative". The one notation
// for a record in the tests, whether it was read from a file or a table.
std::string DescribeFields(std::string_view name, int16_t timesPlayed, int16_t highScore,
                           int16_t nextQuestion, std::string_view date, int32_t cumulative);

// DescribeFields of each record of a file, for comparisons that must not
// depend on the cells behind a short text.
std::vector<std::string> DescribeRecords(const std::vector<unsigned char>& file);
std::vector<std::string> DescribeRecords(const std::vector<TestRecord>& records);

// The records one after another.
std::vector<unsigned char> FileBytes(const std::vector<TestRecord>& records);

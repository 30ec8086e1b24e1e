// The outcome of a file operation, handed to the program's failure path.
// ErrorNumber 0 means success. Place names the check that failed, shown as
// two groups of four hexadecimal digits in the run-time error report.
#pragma once

#include <cstdint>
#include <string>

struct CheckPlace {
  uint16_t Segment = 0;
  uint16_t Offset = 0;
};

struct IoResult {
  int ErrorNumber = 0;
  CheckPlace Place;
  std::string Detail;  // one plain sentence for the operator; empty on success
  // What became of the operator's work (a failed write-back's rescue copy):
  // a sentence of its own, said after Detail; empty when there is none.
  std::string Aftermath;

  bool Failed() const { return ErrorNumber != 0; }
};

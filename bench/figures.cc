// Medians and the table rows they are shown in.
#include "figures.h"

#include <algorithm>
#include <cstdio>

// Reduces each series to its median and prints the medians in fixed-width columns. The series is
// taken by value, so sorting leaves the caller's round order intact.
double Median(Series values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

void PrintTableHead(const char* ours, const char* peer) {
  std::printf("| %-46s | %10s | %10s | %6s | unit\n", "figure", ours, peer, "ratio");
  // Each dash count is the column's width plus its two blanks, as 46 + 2 = 48.
  std::printf("|%s|%s|%s|%s|-----\n", std::string(48, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(8, '-').c_str());
}

void PrintRow(const std::string& what, const Series& ours, const Series& peer, const char* unit) {
  double a = Median(ours);
  char theirs[32] = "-", ratio[32] = "-";
  if (!peer.empty()) {
    double b = Median(peer);
    std::snprintf(theirs, sizeof theirs, "%.1f", b);
    // A peer median of 0 keeps the "-"; otherwise 30 against 20 shows 1.50.
    if (b > 0) std::snprintf(ratio, sizeof ratio, "%.2f", a / b);
  }
  std::printf("| %-46s | %10.1f | %10s | %6s | %s\n", what.c_str(), a, theirs, ratio, unit);
}

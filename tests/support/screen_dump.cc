/*
 * Lays out rows of text as numbered lines between marks, asking a callback for each row's content.
 */
#include "support/screen_dump.h"

#include <cstdio>

std::string DumpRows(std::string_view title, int rows,
                     const std::function<std::string(int row)>& rowText) {
  std::string out = std::string(title) + ":\n";
  for (int row = 1; row <= rows; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d ", row);
    out.append(number).append("|").append(rowText(row)).append("|\n");
  }
  return out;
}

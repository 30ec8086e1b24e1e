// The screen as text for a failing test to print: a title line, then each
// row as " 4 |Players Name : ANN   ...|", "|" marking the first and last
// column, so that a row can be copied into an expectation as it stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// rowText gives the text of a row, 1-based.
std::string DumpRows(std::string_view title, int rows,
                     const std::function<std::string(int row)>& rowText);

// The benchmark's figures: each a list of one value a round, shown as its
// median beside the peer's median and their ratio, as one row of a table.
#pragma once

#include <string>
#include <vector>

using Series = std::vector<double>;

double Median(Series values);

// The table's head: what is compared with what, and over how many rounds.
void PrintTableHead(const char* ours, const char* peer);

// One row: our median, the peer's and ours over the peer's; an empty peer
// shows as "-".
void PrintRow(const std::string& what, const Series& ours, const Series& peer, const char* unit);

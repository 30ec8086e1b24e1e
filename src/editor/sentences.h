// The program's sentences on standard error: "usredit: " and the sentence,
// made safe to show (text/safe_text.h) whatever file names and values it
// quotes, and a line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Writes one sentence to standard error.
void Say(std::string_view sentence);

// A count and the noun that fits it: "1 record", "2 records".
std::string CountInWords(size_t count, const char* one, const char* many);

// Says each named fault after prefix, then how many more were found.
void SayFaults(std::string_view prefix, const std::vector<std::string>& named, size_t unnamed);

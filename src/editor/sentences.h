// The program's sentences on standard error: "usredit: " and the sentence,
// made safe to show (text/safe_text.h) whatever file names and values it
// quotes, and a line feed.
#pragma once

#include <string_view>

// Writes one sentence to standard error.
void Say(std::string_view sentence);

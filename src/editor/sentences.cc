// One writer for every sentence on standard error.
#include "editor/sentences.h"

#include <cstdio>
#include <string>

#include "editor/standard_streams.h"
#include "text/safe_text.h"

// Builds the whole line before writing, so prefix, made-safe sentence and line feed go out in one
// WriteStreamText call; SayFaults sends its lines the same way.
void Say(std::string_view sentence) {
  std::string line = "usredit: " + text::SafeText(sentence) + "\n";
  WriteStreamText(stderr, line);
}

std::string CountInWords(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void SayFaults(std::string_view prefix, const std::vector<std::string>& named, size_t unnamed) {
  for (const std::string& fault : named) Say(std::string(prefix) + fault);
  // With 2 unnamed, the last line ends "and 2 more faults."
  if (unnamed > 0)
    Say(std::string(prefix) + "and " + CountInWords(unnamed, "more fault.", "more faults."));
}

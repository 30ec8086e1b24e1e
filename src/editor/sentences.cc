// One writer for every sentence on standard error.
#include "editor/sentences.h"

#include <cstdio>
#include <string>

#include "editor/standard_streams.h"
#include "text/safe_text.h"

void Say(std::string_view sentence) {
  std::string line = "usredit: " + text::SafeText(sentence) + "\n";
  WriteStreamText(stderr, line);
}

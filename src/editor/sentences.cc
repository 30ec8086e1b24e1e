// One writer for every sentence on standard error.
#include "editor/sentences.h"

#include <cstdio>
#include <string>

#include "text/safe_text.h"

void Say(std::string_view sentence) {
  std::string line = "usredit: " + text::SafeText(sentence) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

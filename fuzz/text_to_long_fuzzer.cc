// Any text as a typed number: the parser agrees with an independent model,
// and the entry parsers accept exactly the values their fields can hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/number_entry.h"
#include "editor/program_state.h"
#include "support/number_model.h"

namespace {
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  TextToLongResult r = TextToLong(text);
  auto expected = ModelTextToLong(text);
  Require((r.ErrorPosition == 0) == expected.has_value(), "validity differs from the model");
  Require(r.Value == expected.value_or(0), "value differs from the model");
  Require(r.ErrorPosition >= 0 && r.ErrorPosition <= static_cast<int>(text.size()) + 1,
          "error position out of range");

  EntryText = text;  // keeps the first 12 characters, as the editors do
  auto entry = ModelTextToLong(std::string(EntryText.View()));
  ParseIntEntry();
  Require(Confirmed == (entry && *entry >= 0 && *entry <= 32767), "16-bit acceptance");
  if (Confirmed) Require(EntryInt == *entry, "16-bit value");
  ParseLongEntry();
  Require(Confirmed == (entry && *entry >= 0), "32-bit acceptance");
  if (Confirmed) Require(EntryLong == *entry, "32-bit value");
  return 0;
}

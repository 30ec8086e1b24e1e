// Any text as a typed number: the parser agrees with an independent model,
// and the entry parsers accept exactly the values their fields can hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/number_entry.h"
#include "support/number_model.h"
#include "userfile/short_string.h"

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

  // Keeps the first 12 characters, as the editors do.
  ShortString<EntryCapacity> entryText(text);
  auto entry = ModelTextToLong(std::string(entryText.View()));
  std::optional<int16_t> entryInt = ParseIntEntry(entryText.View());
  Require(entryInt.has_value() == (entry && *entry >= 0 && *entry <= 32767), "16-bit acceptance");
  if (entryInt) Require(*entryInt == *entry, "16-bit value");
  std::optional<int32_t> entryLong = ParseLongEntry(entryText.View());
  Require(entryLong.has_value() == (entry && *entry >= 0), "32-bit acceptance");
  if (entryLong) Require(*entryLong == *entry, "32-bit value");
  return 0;
}

// Finding a record by a part of its name.
#include "editor/record_search.h"

#include <cwctype>

#include "text/code_page.h"

namespace {

char32_t Folded(char32_t c) {
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

}  // namespace

int FirstRecordNamed(const UserTable& table, const std::u32string& part) {
  std::u32string wanted;
  for (char32_t c : part) wanted += Folded(c);
  for (int slot = 1; slot <= table.RecordCount; ++slot) {
    std::u32string name;
    for (int i = 0; i < table[slot].Name.Length(); ++i)
      name += Folded(text::GlyphForByte(table[slot].Name.At(i)));
    if (name.find(wanted) != std::u32string::npos) return slot;
  }
  return 0;
}

// The name match, over the code page's glyphs and the C library's towlower.
#include "text/name_match.h"

#include <cwctype>

#include "text/code_page.h"

namespace text {

namespace {

char32_t Folded(char32_t c) {
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

}  // namespace

NamePart::NamePart(const std::u32string& part) {
  for (char32_t c : part) folded_ += Folded(c);
}

bool NamePart::FoundIn(std::string_view nameBytes) const {
  std::u32string name;
  for (char b : nameBytes) name += Folded(GlyphForByte(static_cast<uint8_t>(b)));
  return name.find(folded_) != std::u32string::npos;
}

}  // namespace text

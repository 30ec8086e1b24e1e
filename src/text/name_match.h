// Whether a name holds a part typed by the operator: the name's bytes as
// the screen's glyphs, both sides in lower case by the locale (LC_CTYPE),
// so that "smith" finds SMITH and "müller" finds MÜLLER.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The part, folded once for every name it is looked for in.
class NamePart {
 public:
  explicit NamePart(const std::u32string& part);
  // Whether the code page bytes of a name contain the part.
  bool FoundIn(std::string_view nameBytes) const;

 private:
  std::u32string folded_;
};

}  // namespace text

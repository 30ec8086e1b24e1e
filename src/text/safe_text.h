// Bytes from outside the program (values from an import file, file names,
// link targets, the command line's arguments) as they may appear in a
// sentence on standard error: nothing in them can move the cursor, retitle
// or clear the operator's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The text with every byte that a terminal could take as control shown as
// a visible escape: the C0 controls and DEL as \x1b, \x7f; the C1 controls
// (U+0080 to U+009F) as \u009b; a byte that is not part of well-formed
// UTF-8 as \x9b. Printable UTF-8 and backslashes stay as they are.
std::string SafeText(std::string_view bytes);

// At most maxCharacters characters from the start of the text (a byte that
// is not UTF-8 counts as one), with "..." after them when the text was cut;
// not made safe (see SafeText).
std::string Excerpt(std::string_view bytes, size_t maxCharacters);

}  // namespace text

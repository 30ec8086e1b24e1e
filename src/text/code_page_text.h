// Names and dates, which are single bytes of code page 437, as text outside
// the screen: UTF-8 for export and import, the locale's character set for
// the listing. Each byte stands for the glyph the screen shows for it, so a
// file's bytes never reach the output as control codes.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The glyph the export writes for byte 0. On screen byte 0 is blank, like
// the space, but an export must tell the two apart to give the bytes back.
constexpr char32_t NullByteGlyph = U'\u2400';

// Appends the bytes as UTF-8, each as its glyph (byte 0 as NullByteGlyph).
void AppendExportText(std::string& out, std::string_view bytes);

// Turns UTF-8 text back into code page bytes: every glyph gives its byte,
// NullByteGlyph gives 0, and the C0 control codes and DEL, which the code
// page has as well, give themselves. On a character the code page does not
// have, or on text that is not UTF-8, returns false with a reason such as
// `holds "€" (U+20AC), which code page 437 does not have`.
bool ImportText(std::string_view utf8, std::string& bytes, std::string& reason);

// Appends the bytes as the screen shows them, in the locale's character set
// (the C library's LC_CTYPE); a glyph the locale cannot show becomes "?".
// On Windows, whose C library has no UTF-8 locale, always as UTF-8: the
// listing is shown on a console through its UTF-16 writer, and a pipe or
// file gets the same text as on a UTF-8 system.
void AppendLocaleText(std::string& out, std::string_view bytes);

}  // namespace text

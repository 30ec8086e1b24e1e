// The C library's character set for the run (LC_CTYPE), from the
// environment: what the terminal's text, the arguments and the listing are
// read and written in.
#pragma once

namespace text {

// Sets LC_CTYPE from LC_ALL, LC_CTYPE and LANG. Where they name a locale this
// system does not have but the name says UTF-8 (macOS Terminal sends a bare
// "UTF-8" as LC_CTYPE over SSH; en_US.UTF-8 may not be generated here), the
// C library's own UTF-8 locale is taken instead of staying in "C", whose
// character set is ASCII: the terminal does take UTF-8.
void UseEnvironmentLocale();

}  // namespace text

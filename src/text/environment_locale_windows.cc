// The locale on Windows: the C library's from the environment, for the
// letter case only. The terminal's text and the listing are UTF-8 there
// whatever the locale (locale_text_windows.cc).
#include <clocale>

#include "text/environment_locale.h"

namespace text {

void UseEnvironmentLocale() {
  std::setlocale(LC_CTYPE, "");
}

}  // namespace text

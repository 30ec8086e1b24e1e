// The locale on POSIX systems: the C library's, as the environment names it.
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "text/environment_locale.h"

namespace text {

namespace {

// The name the C library looks up for LC_CTYPE: the first of the three
// that is set and not empty.
std::string_view EnvironmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool ContainsAnyCase(std::string_view text, std::string_view part) {
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < part.size() && Upper(text[at + i]) == part[i]) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

// "en_US.UTF-8", "C.utf8", "UTF-8": in any letter case, with or without
// the hyphen.
bool SaysUtf8(std::string_view name) {
  return ContainsAnyCase(name, "UTF-8") || ContainsAnyCase(name, "UTF8");
}

}  // namespace

void UseEnvironmentLocale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) return;
  if (SaysUtf8(EnvironmentLocaleName())) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace text

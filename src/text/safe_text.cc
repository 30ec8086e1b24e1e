// Visible escapes for control bytes, over the UTF-8 decoder.
#include "text/safe_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace text {

namespace {

void AppendEscape(std::string& out, const char* form, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, form, value);
  out += escape;
}

}  // namespace

std::string SafeText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    DecodedUtf8 next = DecodeUtf8(bytes.substr(at));
    if (next.Status != Utf8Status::Complete) {
      // Only one byte is escaped before decoding starts again at the next, so a cut-off sequence
      // E2 82 comes out as \xe2\x82 and a good character after a bad byte is kept.
      AppendEscape(out, "\\x%02x", static_cast<unsigned char>(bytes[at]));
      ++at;
      continue;
    }
    char32_t c = next.Character;
    if (c < 0x20 || c == 0x7F) {
      AppendEscape(out, "\\x%02x", static_cast<unsigned>(c));
    } else if (c >= 0x80 && c <= 0x9F) {
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(c));
    } else {
      out.append(bytes.substr(at, static_cast<size_t>(next.Length)));
    }
    at += static_cast<size_t>(next.Length);
  }
  return out;
}

std::string Excerpt(std::string_view bytes, size_t maxCharacters) {
  size_t at = 0;
  for (size_t characters = 0; at < bytes.size() && characters < maxCharacters; ++characters) {
    DecodedUtf8 next = DecodeUtf8(bytes.substr(at));
    // Stepping by whole characters keeps the cut from splitting one.
    at += next.Status == Utf8Status::Complete ? static_cast<size_t>(next.Length) : 1;
  }
  if (at >= bytes.size()) return std::string(bytes);
  return std::string(bytes.substr(0, at)) + "...";
}

}  // namespace text

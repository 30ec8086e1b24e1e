/*
 * Reads a signed decimal or "$" hexadecimal number after optional leading spaces; anything behind
 * the digits, even a space, rejects the text.
 */
#include "support/number_model.h"

#include <algorithm>

// Splits the text into its parts, then judges the digits by their count and
// value.
std::optional<int32_t> ModelTextToLong(const std::string& text) {
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  const char* digitSet = hex ? "0123456789abcdefABCDEF" : "0123456789";
  size_t digitsEnd = text.find_first_not_of(digitSet, pos);
  if (digitsEnd == std::string::npos) digitsEnd = text.size();
  if (digitsEnd != text.size() || digitsEnd == pos) return std::nullopt;
  std::string digits = text.substr(pos);
  // For "000" the search finds nothing, so min turns npos into the size and the whole string goes;
  // empty digits count as 0 below.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  uint32_t magnitude;
  if (hex) {
    if (digits.size() > 8) return std::nullopt;
    magnitude = digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
  } else {
    if (digits.size() > 10) return std::nullopt;
    uint64_t v = digits.empty() ? 0 : std::stoull(digits);
    if (v > 2147483647u) return std::nullopt;
    magnitude = static_cast<uint32_t>(v);
  }
  // Unsigned negation wraps instead of overflowing: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

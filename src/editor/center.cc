// The padding before a centred text.
#include "editor/center.h"

#include <algorithm>
#include <array>

// The left padding is half the spare width, held to 1 to 80 spaces: width 80 and 20 characters
// give 30, and text too long for 255 is cut.
ShortString<255> Center(std::string_view text, int width) {
  constexpr int MaxPadding = 80;
  int padding = std::clamp((width - static_cast<int>(text.size())) / 2, 1, MaxPadding);
  std::array<char, 255> result;
  std::fill_n(result.begin(), padding, ' ');
  size_t kept = std::min(text.size(), result.size() - padding);
  std::copy_n(text.begin(), kept, result.begin() + padding);
  return ShortString<255>(std::string_view(result.data(), padding + kept));
}

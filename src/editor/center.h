// Centring a text in a row, as the record screen and the prompts place
// their texts.
#pragma once

#include <string_view>

#include "userfile/short_string.h"

// The text preceded by (width - length) div 2 spaces, but at least one.
ShortString<255> Center(std::string_view text, int width);

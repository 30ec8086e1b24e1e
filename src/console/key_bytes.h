// The PC keys as the bytes the console queues for them, for the tables that
// turn terminal input or console key events into keys.
#pragma once

#include <cstdint>

#include "console/key_decoder.h"
#include "console/pc_keys.h"

namespace console {

constexpr KeyBytes NoKey{};  // bytes with no meaning for the editor
constexpr KeyBytes Ordinary(uint8_t code) {
  return {{code, 0}, 1};
}
constexpr KeyBytes Extended(uint8_t scanCode) {
  return {{key::Extended, scanCode}, 2};
}
// A key with no action: what a sequence or event no table names is taken as.
constexpr KeyBytes UnknownKey = Extended(scan::Unknown);

}  // namespace console

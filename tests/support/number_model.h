// An independent reading of the number syntax of typed entries, for tests
// and the fuzzer to hold the real parser against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The value of the text, or nullopt where the syntax rejects it.
std::optional<int32_t> ModelTextToLong(const std::string& text);

// What the field editors make of a typed entry, for the record screen's
// editors and for --set alike: a text is padded with spaces to its field's
// full width and upper-cased, a number is read by the number syntax and
// kept only within the range its editor accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "userfile/record_fields.h"
#include "userfile/user_record.h"

// A text field's entry, at most the field's capacity of code page bytes:
// the typed characters followed by spaces up to exactly the capacity, with
// a to z upper-cased. Nothing for an empty entry, which stores nothing.
std::optional<NameText> TextEntry(const FieldDescription& field, std::string_view typed);

// A number field's entry, at most EntryCapacity characters: its value when
// it is valid and within 0 to 32767 (0 to 2147483647 for the cumulative
// score); nothing when the editor drops it.
std::optional<int32_t> NumberEntry(const FieldDescription& field, std::string_view entryText);

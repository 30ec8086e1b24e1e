// The typed entry's rules, over the number syntax of number_entry.h.
#include "editor/typed_entry.h"

#include <cassert>

#include "editor/number_entry.h"

std::optional<NameText> TextEntry(const FieldDescription& field, std::string_view typed) {
  assert(field.Kind == FieldKind::Text && typed.size() <= static_cast<size_t>(field.Capacity));
  if (typed.empty()) return std::nullopt;
  // Leading and inner spaces stay as typed; nothing is trimmed.
  char padded[NameCapacity];
  for (int i = 0; i < field.Capacity; ++i)
    padded[i] = static_cast<size_t>(i) < typed.size() ? typed[i] : ' ';
  return UpperCase(NameText(std::string_view(padded, field.Capacity)));
}

std::optional<int32_t> NumberEntry(const FieldDescription& field, std::string_view entryText) {
  assert(field.Kind != FieldKind::Text);
  if (field.Kind == FieldKind::Number32) return ParseLongEntry(entryText);
  std::optional<int16_t> value = ParseIntEntry(entryText);
  if (!value) return std::nullopt;
  return *value;
}

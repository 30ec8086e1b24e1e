// The fields of a record by their FieldId.
#include "userfile/record_fields.h"

#include <cassert>

// The view owns no characters: use it only while fields lives and its text is unchanged.
std::string_view TextOf(const UserFields& fields, FieldId id) {
  assert(Field(id).Kind == FieldKind::Text);
  // Whatever is not Name is taken as LastPlayed, so a third text field would need a case of its
  // own here and in SetText.
  return id == FieldId::Name ? fields.Name.View() : fields.LastPlayed.View();
}

void SetText(UserFields& fields, FieldId id, std::string_view text) {
  assert(Field(id).Kind == FieldKind::Text);
  if (id == FieldId::Name)
    fields.Name = text;
  else
    fields.LastPlayed = text;
}

int32_t NumberOf(const UserFields& fields, FieldId id) {
  switch (id) {
    case FieldId::HighScore:
      return fields.HighScore;
    case FieldId::Cumulative:
      return fields.Cumulative;
    case FieldId::TimesPlayed:
      return fields.TimesPlayed;
    case FieldId::NextQuestion:
      return fields.NextQuestion;
    // Listed instead of a default, so that a compiler can warn when a new FieldId has no case.
    case FieldId::Name:
    case FieldId::LastPlayed:
      break;
  }
  assert(false && "not a number field");
  return 0;
}

void SetNumber(UserFields& fields, FieldId id, int32_t value) {
  // The caller must have checked the range: the casts below keep only 16 bits, and 40000 would be
  // stored as -25536.
  assert(value >= LowestValue(Field(id).Kind) && value <= HighestValue(Field(id).Kind));
  switch (id) {
    case FieldId::HighScore:
      fields.HighScore = static_cast<int16_t>(value);
      return;
    case FieldId::Cumulative:
      fields.Cumulative = value;
      return;
    case FieldId::TimesPlayed:
      fields.TimesPlayed = static_cast<int16_t>(value);
      return;
    case FieldId::NextQuestion:
      fields.NextQuestion = static_cast<int16_t>(value);
      return;
    case FieldId::Name:
    case FieldId::LastPlayed:
      break;
  }
  // Reached only for an id without a number; where asserts are compiled out, fields stays as it
  // was.
  assert(false && "not a number field");
}

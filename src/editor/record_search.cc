// Finding a record by a part of its name.
#include "editor/record_search.h"

#include "text/name_match.h"
#include "userfile/record_fields.h"

int FirstRecordNamed(const UserTable& table, const std::u32string& part) {
  const text::NamePart wanted(part);
  for (int slot = 1; slot <= table.RecordCount; ++slot)
    if (wanted.FoundIn(TextOf(table[slot], FieldId::Name))) return slot;
  return 0;
}

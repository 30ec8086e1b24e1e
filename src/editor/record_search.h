// Finding the record that --find names.
#pragma once

#include <string>

#include "userfile/user_table.h"

// The first slot from 1 to RecordCount whose name contains the part,
// compared as the screen's glyphs in any letter case (the locale's); 0 if
// none does.
int FirstRecordNamed(const UserTable& table, const std::u32string& part);

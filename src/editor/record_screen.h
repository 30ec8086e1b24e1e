// The record screen.
#pragma once

#include "console/console.h"
#include "userfile/user_table.h"

// Draws the record screen of slot currentRecord in place, over what is
// there, and leaves the cursor at the name's value in colours 11 on 0.
// Throws BreakRequest.
void ShowRecord(console::Console& console, const UserTable& table, int currentRecord);

// Says on row 17, which the record screen leaves empty, that the screen is
// a view in which nothing can be changed.
void ShowViewLine(console::Console& console);

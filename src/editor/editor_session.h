// What the editor works on while it runs: the console, the user file and
// its table, and the state of the browsing. The program's entry owns one
// session and passes it to every step of the editor; nothing of this lives
// in program-wide variables.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/pc_keys.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

struct EditorSession {
  EditorSession(console::Console& console, UserFile& file, UserTable& table)
      : Console(console), File(file), Table(table) {}

  console::Console& Console;
  UserFile& File;
  UserTable& Table;

  int16_t CurrentRecord = 1;  // slot on screen; within 1 to RecordCount while a key is awaited
  console::Key LastKey;       // the last key read; the loop ends when its code is Esc's
};

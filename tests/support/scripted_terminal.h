// A terminal for in-process tests: keys come from a script, and the screen
// is read back from the console's model. When the script runs out while the
// program waits for a key, ScriptEnded is thrown so the test can look at the
// state the program reached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/pc_keys.h"

struct ScriptEnded {};

// Appends key bytes to the script.
void ScriptKeys(std::string_view bytes);
// Appends an extended key (0, then its scan code).
void ScriptExtended(uint8_t scanCode);
// Appends a Ctrl-Break.
void ScriptBreak();
// Appends a check, run when the program next waits for a key, after
// everything scripted before it has been read.
void ScriptCheck(std::function<void()> check);
void ClearScript();
bool ScriptDone();

// The PC key names, for readable scripts.
namespace scan = console::scan;

// Row (1-based) of the console model as text, 80 characters.
std::string ScreenRow(int row);
// The whole model as DumpRows writes it, and the cursor, for failure output.
std::string ScreenDump();
// The attribute byte of a cell.
uint8_t ScreenAttribute(int column, int row);

// The editor's program-wide state. The user table and its flags live with
// the user file; these are the rest.
#pragma once

#include <cstdint>

#include "userfile/short_string.h"

extern int16_t CurrentRecord;  // slot on screen; within 1 to RecordCount while a key is awaited
extern uint8_t LastKey;        // the last key byte read; a scan code after an extended key
extern bool Confirmed;         // the last prompt was answered yes, or the last entry was valid
// The operator asked for a write-back, then chose not to overwrite a file
// that changed on disk: the exit offer returns to browsing.
extern bool WriteBackWithheld;

constexpr int EntryCapacity = 12;
extern ShortString<EntryCapacity> EntryText;  // the line typed into a number editor
extern int16_t EntryInt;                      // its value for a 16-bit field
extern int32_t EntryLong;                     // its value for the 32-bit field

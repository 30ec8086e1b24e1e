/*
 * Defines the editor's shared state, starting at record 1 with nothing confirmed.
 */
#include "editor/program_state.h"

int16_t CurrentRecord = 1;
uint8_t LastKey = 0;
bool Confirmed = false;
bool WriteBackWithheld = false;
ShortString<EntryCapacity> EntryText;
int16_t EntryInt = 0;
int32_t EntryLong = 0;

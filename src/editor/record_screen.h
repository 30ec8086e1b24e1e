#pragma once

#include <cstdint>

// Draws the record screen of CurrentRecord in place, over what is there,
// and leaves the cursor at the name's value in colours 11 on 0.
void ShowRecord();

// Cumulative over TimesPlayed, truncated toward zero, as its low 16 bits.
// 0 when Cumulative is 0, and when TimesPlayed is 0.
int16_t AverageScore(int32_t cumulative, int16_t timesPlayed);

#pragma once

// Draws the record screen of CurrentRecord in place, over what is there,
// and leaves the cursor at the name's value in colours 11 on 0.
void ShowRecord();

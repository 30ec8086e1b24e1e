// The end of a run whose --find and --played-before leave no record: one
// sentence and status 201, with nothing written anywhere.
#pragma once

#include <string>

#include "editor/run_end.h"

// findText, playedBefore: the options' values as given, or null when not
// given; at least one of them is given.
RunEnd NoneChosen(const std::string& path, const char* findText, const char* playedBefore);

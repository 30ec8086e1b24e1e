// The system's own words for a Windows error code, in UTF-8, without the
// closing period and line end (error_numbers_windows.cc).
#pragma once

#include <string>

std::string SystemMessage(unsigned long code);

// The options that each read well alone but do not go together, checked
// once the whole command line is read. For the command line's reader.
#pragma once

#include <string>

#include "editor/command_line.h"

// How the options were given, beyond their values.
struct GivenOptions {
  std::string ModeOption;    // the first option that chose the mode, for sentences
  bool FormatGiven = false;  // --format
};

// Whether the options go together; on a fault, one sentence in fault. Also
// takes the format of --import's and --diff's file from its name.
bool CheckTogether(CommandLine& options, const GivenOptions& given, std::string& fault);

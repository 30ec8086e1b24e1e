// Standard output for the modes that write to it without a terminal: the
// help, the version line, the listing and the export. A pipe whose reader has
// gone, a closed descriptor or a full disk is a failure with a sentence and
// status 203, never death by SIGPIPE (see GuardStandardStreams).
#pragma once

#include <string_view>

// Writes the text and flushes it; returns exit status 0, or 203 after one
// sentence on standard error that says why the output failed.
int WriteStandardOutput(std::string_view text);

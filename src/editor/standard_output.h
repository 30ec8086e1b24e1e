// Standard output for the modes that write to it without a terminal: the
// help, the version line, the listing and the export. A pipe whose reader has
// gone, a closed descriptor or a full disk is a failure with a sentence and
// status 203, never death by SIGPIPE.
#pragma once

#include <string_view>

// Keeps standard input, output and error taken, so that no file the program
// opens can land on them: one that is closed is opened on /dev/null, output
// for reading only, so that writing to it still fails as on a closed one.
// Then ignores SIGPIPE, for the modes without a terminal; the editor sets its
// own signal handling later.
void GuardStandardStreams(bool ignoreBrokenPipe);

// Writes the text and flushes it; returns exit status 0, or 203 after one
// sentence on standard error that says why the output failed.
int WriteStandardOutput(std::string_view text);

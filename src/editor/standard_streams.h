// The three standard streams as each system has them: kept taken at the
// start, and written as text. The program's text is UTF-8; where a stream
// is a Windows console it is shown as UTF-16, everywhere else it goes out
// as its bytes.
#pragma once

#include <cstdio>
#include <string_view>

// Keeps standard input, output and error taken, so that no file the program
// opens can land on them: one that is closed is opened on /dev/null, output
// for reading only, so that writing to it still fails as on a closed one.
// Then ignores SIGPIPE, for the modes without a terminal; the editor sets its
// own signal handling later. On Windows, where files are handles of their
// own and no pipe raises a signal, it puts the three streams in binary mode,
// so that "\r\n" is never doubled and an export's bytes go out as they are.
void GuardStandardStreams(bool ignoreBrokenPipe);

// Writes the text to stream (stdout or stderr), not yet flushed (on
// Windows, flushed); false with errno set when it could not be written.
bool WriteStreamText(std::FILE* stream, std::string_view text);

// Whether stream (stdout or stderr) is a terminal (on Windows, a console),
// not a file, a pipe or a device.
bool StreamIsTerminal(std::FILE* stream);

// From now on a write to a pipe whose reader has gone fails instead of
// ending the program (POSIX's SIGPIPE; Windows has none).
void IgnoreBrokenPipes();

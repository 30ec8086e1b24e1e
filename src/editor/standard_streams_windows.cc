// The standard streams on Windows: binary mode for files and pipes, and
// WriteConsoleW for a console, which shows UTF-16 whatever its code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "editor/standard_streams.h"
#include "text/wide_text_windows.h"

namespace {

// Characters per WriteConsoleW: older consoles refuse a write much above
// 64 KiB.
constexpr size_t ConsoleChunk = 8192;

// The stream's console, or nullptr when it is a file, a pipe or closed.
HANDLE ConsoleOf(std::FILE* stream) {
  HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return nullptr;
  return handle;
}

bool WriteConsoleText(HANDLE console, std::string_view text) {
  std::wstring wide = WideFromUtf8(text);
  size_t at = 0;
  while (at < wide.size()) {
    size_t count = std::min(wide.size() - at, ConsoleChunk);
    // A surrogate pair stays in one write.
    if (count > 1 && at + count < wide.size() && IS_HIGH_SURROGATE(wide[at + count - 1])) --count;
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return false;
    }
    at += written;
  }
  return true;
}

// The C library's write gives errno, but maps some of Windows' errors to
// EINVAL (under Wine, the pipe whose reader has gone); the system's own
// error says more.
void TakeSystemError() {
  switch (GetLastError()) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      errno = EPIPE;
      break;
    case ERROR_INVALID_HANDLE:
      errno = EBADF;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      break;
  }
}

// A file or pipe: the bytes through the C library, flushed here so that a
// failure is seen while the system's error is still the last one.
bool WriteBytes(std::FILE* stream, std::string_view text) {
  SetLastError(ERROR_SUCCESS);
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0)
    return true;
  TakeSystemError();
  return false;
}

}  // namespace

void GuardStandardStreams(bool) {
  // A stream without a handle has no descriptor to set; writing to it still
  // fails, as on a closed one.
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    HANDLE handle = GetStdHandle(streams[fd]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) _setmode(fd, _O_BINARY);
  }
}

bool StreamIsTerminal(std::FILE* stream) {
  return ConsoleOf(stream) != nullptr;
}

bool WriteStreamText(std::FILE* stream, std::string_view text) {
  HANDLE console = ConsoleOf(stream);
  if (console == nullptr) return WriteBytes(stream, text);
  // What the C library holds for the stream goes first.
  std::fflush(stream);
  return WriteConsoleText(console, text);
}

void IgnoreBrokenPipes() {}

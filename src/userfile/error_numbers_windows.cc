// The one table from Windows error codes to the run-time error numbers, and
// the system's words for a code.
#include <windows.h>

#include <string>

#include "userfile/error_numbers.h"
#include "userfile/path_text_windows.h"
#include "userfile/system_message_windows.h"

int ErrorNumberForWindowsError(unsigned long code, FileOperation operation) {
  using namespace error_number;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_CANT_RESOLVE_FILENAME:
      return PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_DELETE_PENDING:
      return AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return operation == FileOperation::Read ? ShortRead : ShortWrite;
    case ERROR_HANDLE_EOF:
      return ShortRead;
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
      return DriveNotReady;
    case ERROR_IO_DEVICE:
      return operation == FileOperation::Read ? DataError : GeneralFailure;
    default:
      break;
  }
  // The device errors, write protect (19) to general failure (31), are the
  // device's own error codes 0 to 12 above the base.
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_GEN_FAILURE)
    return DeviceFailureBase + static_cast<int>(code - ERROR_WRITE_PROTECT);
  // Any other code below the file layer's own numbers is the system's code;
  // a larger one would read as one of them in the low 8 bits.
  if (code > 0 && code < ShortRead) return static_cast<int>(code);
  return GeneralFailure;
}

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.'))
    words.pop_back();
  if (words.empty()) return "system error " + std::to_string(code);
  return Utf8FromWide(words);
}

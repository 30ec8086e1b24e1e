// The fixed run-time error numbers, and how host errors map onto them.
#pragma once

namespace error_number {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int TooManyRecords = 8;  // the file holds more records than the table has slots
constexpr int ShortRead = 100;
constexpr int ShortWrite = 101;
constexpr int DeviceFailureBase = 150;  // plus the device's error code
constexpr int WriteProtected = DeviceFailureBase + 0;
constexpr int DriveNotReady = DeviceFailureBase + 2;
constexpr int DataError = DeviceFailureBase + 4;
constexpr int GeneralFailure = DeviceFailureBase + 12;
}  // namespace error_number

// What kind of operation failed, since the same host error can mean
// different things (no space is a short write, never a failed open).
enum class FileOperation { Open, Query, Read, Write, Sync, Close, Rename };

// The run-time error number for a failed call with this code: errno on
// POSIX systems (error_numbers_posix.cc), a Windows error code on Windows
// (error_numbers_windows.cc).
int ErrorNumberForErrno(int err, FileOperation operation);
int ErrorNumberForWindowsError(unsigned long code, FileOperation operation);

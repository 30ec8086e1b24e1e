// The pieces the Windows write-back strategies share: hidden files of our
// own, the copy of one file's bytes onto another, and the records written
// from the table.
#include "userfile/write_back_steps_windows.h"

#include "signals/crash_cleanup.h"
#include "userfile/check_places.h"

DWORD HiddenFile::Create(const std::wstring& folder, const wchar_t* prefix,
                         const std::wstring& baseName, const wchar_t* suffix) {
  static const wchar_t Letters[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  // A long name is cut so that the hidden one still fits in a name.
  size_t room = 255 - (std::wcslen(prefix) + std::wcslen(suffix) + 6);
  std::wstring stem = prefix + baseName.substr(0, room) + suffix;
  DWORD code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t value = GetTickCount64() * 6364136223846793005ull +
                     (static_cast<uint64_t>(GetCurrentProcessId()) << 20) + ++counter * 40503u;
    std::wstring tag;
    for (int i = 0; i < 6; ++i, value /= 62) tag += Letters[value % 62];
    std::wstring path = InFolder(folder, stem + tag);
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      Path = path;
      File.Reset(handle);
      return 0;
    }
    code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
  }
  Path.clear();
  return code;
}

void HiddenFile::Remove() {
  File.Reset();
  if (!Path.empty()) DeleteFileW(Path.c_str());
  Keep();
}

HiddenFile::~HiddenFile() {
  if (noted_) ForgetHiddenFile();
}

void HiddenFile::RemoveOnCrash() {
  NoteHiddenFile(Path.c_str());
  noted_ = true;
}

void HiddenFile::Keep() {
  if (noted_) ForgetHiddenFile();
  noted_ = false;
  Path.clear();
}

DWORD CopyFileBytes(UserFile::State& state, HANDLE from, HANDLE to) {
  uint8_t* block = state.OnDisk;
  constexpr size_t BlockSize = sizeof state.OnDisk;
  long long at = 0;
  for (;;) {
    long long n = ReadAt(from, block, BlockSize, at);
    if (n < 0) return GetLastError();
    if (n == 0) break;
    if (WriteAt(to, block, static_cast<size_t>(n), at) != static_cast<size_t>(n)) {
      DWORD code = GetLastError();
      return code != ERROR_SUCCESS ? code : ERROR_DISK_FULL;
    }
    at += n;
    if (static_cast<size_t>(n) < BlockSize) break;
  }
  if (!SetFileSize(to, at)) return GetLastError();
  return 0;
}

StepResult WriteRecords(UserFile::State& state, const UserTable& table, HANDLE file) {
  if (state.Stop.StopRequested()) return {Step::Interrupted, {}};
  const size_t size = EncodeUnmarked(table, state.Written);
  // One write of the whole table, so that a reader sees the file before it
  // or after it and no record in between.
  size_t n = WriteAt(file, state.Written, size, 0);
  if (n == size) return {};
  DWORD code = GetLastError();
  int slot = UnmarkedSlot(table, n / RecordSize);
  std::string what = "could not write record " + std::to_string(slot) + " to " + state.Path;
  if (n == 0 && code != ERROR_SUCCESS)
    return StepFailed(WindowsFailure(code, FileOperation::Write, place::WriteRecord, what));
  return StepFailed(
      Failure(error_number::ShortWrite, place::WriteRecord,
              what + (code != ERROR_SUCCESS ? ": " + SystemMessage(code) + "." : ".")));
}

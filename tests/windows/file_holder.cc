// A second program that holds a file the way other programs on Windows do,
// for the file layer's tests:
//   file_holder PATH SHARING LOCK READY QUIT
// SHARING: the letters r, w, d for read, write and delete sharing, or "-"
// for none; LOCK: none, shared or exclusive (LockFileEx on the whole file).
// It signals the event READY once it holds the file and ends when the event
// QUIT is set. Exit status: 0, or 2 if it could not open the file, 3 if it
// could not lock it.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 1;
  DWORD sharing = 0;
  for (const wchar_t* c = argv[2]; *c != L'\0'; ++c) {
    if (*c == L'r') sharing |= FILE_SHARE_READ;
    if (*c == L'w') sharing |= FILE_SHARE_WRITE;
    if (*c == L'd') sharing |= FILE_SHARE_DELETE;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  if (std::wcscmp(argv[3], L"none") != 0) {
    OVERLAPPED from{};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (std::wcscmp(argv[3], L"exclusive") == 0) flags |= LOCKFILE_EXCLUSIVE_LOCK;
    if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &from)) return 3;
  }
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]);
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, argv[5]);
  if (ready == nullptr || quit == nullptr) return 1;
  SetEvent(ready);
  WaitForSingleObject(quit, 120000);
  CloseHandle(file);
  return 0;
}

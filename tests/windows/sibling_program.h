// The path of a helper program that the build puts beside the running test
// program.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring SiblingProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

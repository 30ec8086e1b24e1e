// UTF-8 against UTF-16 with the system's own conversions.
#include "userfile/wide_text_windows.h"

#include <windows.h>

std::wstring WideText(const std::string& utf8) {
  // Empty text returns here because the conversion call fails on a length of 0.
  if (utf8.empty()) return {};
  // This first call only measures. With the length given explicitly, no terminator is counted: the
  // two bytes of "é" give size 1.
  int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8Text(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::string PathInWords(const std::wstring& path) {
  const std::wstring Long = L"\\\\?\\";
  const std::wstring LongUnc = L"\\\\?\\UNC\\";
  // The longer prefix is tested first because it also begins with the shorter one; otherwise
  // \\?\UNC\server\a would come out as UNC\server\a, not \\server\a.
  if (path.compare(0, LongUnc.size(), LongUnc) == 0)
    return "\\\\" + Utf8Text(path.substr(LongUnc.size()));
  if (path.compare(0, Long.size(), Long) == 0) return Utf8Text(path.substr(Long.size()));
  return Utf8Text(path);
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

// Windows paths as the file layer builds them and as sentences name them.
#include "userfile/path_text_windows.h"

std::string PathInWords(const std::wstring& path) {
  const std::wstring Long = L"\\\\?\\";
  const std::wstring LongUnc = L"\\\\?\\UNC\\";
  if (path.compare(0, LongUnc.size(), LongUnc) == 0)
    return "\\\\" + Utf8FromWide(path.substr(LongUnc.size()));
  if (path.compare(0, Long.size(), Long) == 0) return Utf8FromWide(path.substr(Long.size()));
  return Utf8FromWide(path);
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

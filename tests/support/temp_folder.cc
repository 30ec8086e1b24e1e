#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "usredit-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Searchable by all, so that a child that drops to another user can reach
  // the files and meet only the permissions a test gives them.
  chmod(path_.c_str(), 0755);
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // Tests may leave folders without write or search permission behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) chmod(it->path().c_str(), 0700);
  }
  chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ignored);
}

RescueFolder::RescueFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "usredit-rescue-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  chmod(path_.c_str(), 01777);
  if (const char* v = std::getenv("TMPDIR")) hadTmpdir_ = true, previousTmpdir_ = v;
  if (const char* v = std::getenv("XDG_RUNTIME_DIR")) hadRuntime_ = true, previousRuntime_ = v;
  setenv("TMPDIR", path_.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
}

RescueFolder::~RescueFolder() {
  if (hadTmpdir_)
    setenv("TMPDIR", previousTmpdir_.c_str(), 1);
  else
    unsetenv("TMPDIR");
  if (hadRuntime_) setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::filesystem::path> RescueFolder::Copies() const {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteText(const std::filesystem::path& file, std::string_view text) {
  WriteBytes(file, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<std::string> StrayFiles(const std::filesystem::path& folder,
                                    const std::vector<std::string>& expected) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

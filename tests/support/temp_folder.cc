// The tests' own folders on POSIX systems: made with mkdtemp, with the
// permissions that tests of other users need.
#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

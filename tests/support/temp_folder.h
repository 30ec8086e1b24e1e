// A fresh folder for one test, made the current folder while the test runs
// and removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A folder of its own for the rescue copies that a failed write-back makes
// outside the file's folder: TMPDIR names it, and XDG_RUNTIME_DIR is unset,
// while the object lives. Writable by all (sticky), for a child that drops
// to another user.
class RescueFolder {
 public:
  RescueFolder();
  ~RescueFolder();
  RescueFolder(const RescueFolder&) = delete;
  RescueFolder& operator=(const RescueFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The files in it, sorted.
  std::vector<std::filesystem::path> Copies() const;

 private:
  std::filesystem::path path_;
  std::string previousTmpdir_, previousRuntime_;
  bool hadTmpdir_ = false, hadRuntime_ = false;
};

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);
void WriteText(const std::filesystem::path& file, std::string_view text);

// The names in folder other than those it should hold (by default the user
// file alone), sorted: what a run left behind.
std::vector<std::string> StrayFiles(const std::filesystem::path& folder = ".",
                                    const std::vector<std::string>& expected = {"QUIZMAR.USR"});

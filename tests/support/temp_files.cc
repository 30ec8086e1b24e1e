// What the tests' folders hold: files read and written whole, the rescue
// copies made, and the names a run left behind. The same on every system.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/temp_folder.h"

std::vector<std::filesystem::path> RescueFolder::Copies() const {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path());
  // The directory is listed in no particular order; sorting lets a test compare the copies by
  // position.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
  // Binary mode keeps line ends and other control bytes as they are stored, on every system.
  std::ifstream in(file, std::ios::binary);
  // A file that can't be opened throws, so it isn't mistaken for an empty one.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  // Truncating drops the old content, so a shorter text leaves no tail of a longer one.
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
    std::string name = entry.path().filename().string();
    // Names are compared exactly and without their folder. An expected name that is absent is not
    // reported, and subfolders are listed by name but not searched.
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

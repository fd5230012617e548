// For tests: a fresh temporary folder holding data/ and config/, removed at
// the end, and the settings file inside it. Tests never touch the user's own
// settings.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vx::testing {

// A new empty folder of this test's own in the system's temporary folder.
inline std::filesystem::path MakeTempFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  std::random_device random;
  for (;;) {
    fs::path candidate = base / ("vexlar-test-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) return candidate;
    if (error) throw fs::filesystem_error("no temporary folder", candidate, error);
  }
}

class TempFolders {
 public:
  TempFolders() : dir_(MakeTempFolder()) { std::filesystem::create_directories(dataDir()); }
  ~TempFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempFolders(const TempFolders&) = delete;
  TempFolders& operator=(const TempFolders&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path dataDir() const { return dir_ / "data"; }
  std::filesystem::path settingsDir() const { return dir_ / "config"; }
  std::filesystem::path settingsPath() const { return settingsDir() / "Orvane.ini"; }

  void WriteSettings(const std::string& content) const {
    std::filesystem::create_directories(settingsDir());
    std::ofstream(settingsPath(), std::ios::binary) << content;
  }
  std::string ReadSettings() const {
    std::ifstream in(settingsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace vx::testing

// For tests: records message boxes instead of showing them, turns the end of
// the program into an exception, and points the settings and data
// directories at a fresh temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/profile.h"

namespace vx::testing {

struct Box {
  std::string title, text;
};

class Recorder {
 public:
  Recorder() {
    char pattern[] = "/tmp/vexlar-test-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    platform::SetProfileDirectory(dir_ + "/config");
    platform::SetDataDirectory(dir_ + "/data");
    std::filesystem::create_directories(dir_ + "/data");
    platform::SetMessageBoxHook(
        [this](const std::string& title, const std::string& text) { boxes.push_back({title, text}); });
    platform::SetEndHook([this] {
      ++ends;
      throw platform::EndOfProgram();
    });
    platform::SetFindWindowHook([this](const std::string& title) {
      return title == openWindowTitle ? 4242 : 0;
    });
    platform::SetPreviousInstanceHook([this] { return anotherInstance; });
    platform::SeedRandom(1234);
  }
  ~Recorder() {
    platform::SetMessageBoxHook(nullptr);
    platform::SetEndHook(nullptr);
    platform::SetFindWindowHook(nullptr);
    platform::SetPreviousInstanceHook(nullptr);
    platform::SetProfileDirectory("");
    platform::SetDataDirectory("");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::string& dir() const { return dir_; }
  std::string settingsPath() const { return dir_ + "/config/Orvane.ini"; }
  std::string dataDir() const { return dir_ + "/data"; }

  void WriteSettings(const std::string& content) const {
    std::filesystem::create_directories(dir_ + "/config");
    std::ofstream(settingsPath(), std::ios::binary) << content;
  }
  std::string ReadSettings() const {
    std::ifstream in(settingsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const Box& box : boxes) result.push_back(box.text);
    return result;
  }

  std::vector<Box> boxes;
  int ends = 0;
  std::string openWindowTitle;  // the one title the window search finds
  bool anotherInstance = false;

 private:
  std::string dir_;
};

// The first line of an error box: the procedure's own message.
inline std::string MessageOf(const Box& box) { return box.text.substr(0, box.text.find('\r')); }

}  // namespace vx::testing

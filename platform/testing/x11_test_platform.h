// For tests of windows: the Linux backend on Qt's offscreen platform (unless
// QT_QPA_PLATFORM says otherwise), with boxes recorded, the end of the
// program thrown as EndOfProgram, and its folders in a fresh temporary one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/boxes.h"
#include "platform/testing/temp_folders.h"
#include "platform/x11/x11_platform.h"

namespace vx::testing {

class X11TestPlatform {
 public:
  explicit X11TestPlatform(const std::string& commandLine = "") {
    platform::StartToolkitForTests();
    platform::X11Platform::Options options;
    options.commandLine = commandLine;
    options.dataDirectory = folders.dataDir();
    options.settingsDirectory = folders.settingsDir();
    options.messageSink = [this](const std::string& title, const std::string& text) {
      boxes.push_back({title, text});
    };
    options.endHook = [this] {
      ++ends;
      throw platform::EndOfProgram();
    };
    platform_ = std::make_unique<platform::X11Platform>(std::move(options));
    platform_->Randomness().Seed(1234);
  }

  platform::X11Platform& platform() { return *platform_; }
  operator platform::Platform&() { return *platform_; }  // NOLINT: a test platform is a platform

  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const Box& box : boxes) result.push_back(box.text);
    return result;
  }

  TempFolders folders;
  std::vector<Box> boxes;
  int ends = 0;

 private:
  std::unique_ptr<platform::X11Platform> platform_;
};

}  // namespace vx::testing

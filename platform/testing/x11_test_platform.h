// For tests of windows: the Linux backend on Qt's offscreen platform (unless
// QT_QPA_PLATFORM says otherwise), with boxes recorded, the end of the
// program thrown as EndOfProgram, its folders in a fresh temporary one, and
// the instance lock and the system's saver services as the test says.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/null/null_saver_system.h"
#include "platform/testing/boxes.h"
#include "platform/testing/temp_folders.h"
#include "platform/x11/x11_platform.h"

namespace vx::testing {

// Made before the platform it serves, which needs the folders' names.
struct TestFolders {
  TempFolders folders;
};

class X11TestPlatform : private TestFolders, public platform::X11Platform {
 public:
  explicit X11TestPlatform(const std::string& commandLine = "")
      : X11Platform(MakeOptions(commandLine)) {
    Randomness().Seed(1234);
  }

  platform::X11Platform& platform() { return *this; }

  bool TakeInstanceLock() override {
    ++lockRequests;
    return !anotherSaverRunning;
  }
  platform::SaverSystem& System() override { return system; }
  std::optional<std::string> Environment(const std::string& name) const override {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const Box& box : boxes) result.push_back(box.text);
    return result;
  }

  using TestFolders::folders;
  std::vector<Box> boxes;
  int ends = 0;
  int exitStatus = -1;
  bool anotherSaverRunning = false;
  int lockRequests = 0;
  platform::NullSaverSystem system;
  std::map<std::string, std::string> environment;

 private:
  Options MakeOptions(const std::string& commandLine) {
    platform::StartToolkitForTests();
    Options options;
    options.commandLine = commandLine;
    options.dataDirectory = folders.dataDir();
    options.settingsDirectory = folders.settingsDir();
    options.messageSink = [this](const std::string& title, const std::string& text) {
      boxes.push_back({title, text});
    };
    options.endHook = [this](int status) {
      ++ends;
      exitStatus = status;
      throw platform::EndOfProgram();
    };
    return options;
  }
};

}  // namespace vx::testing

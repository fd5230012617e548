// The options dialog opened the way "vexlar /c" opens it: the settings file
// read into a fresh Settings value, then the window loaded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "config/configuration.h"
#include "config/messageentry.h"
#include "platform/window/forms.h"
#include "platform/testing/ui_driver.h"
#include "platform/testing/dialog_test_platform.h"
#include "state/settings.h"

namespace vx {

class ConfigFixture : public ::testing::Test {
 protected:
  // The thumbnails, each of its own colour so the preview tells them apart.
  static constexpr std::array<uint32_t, 10> kThumbColour{
      0, 0xC02020, 0x20C020, 0x2020C0, 0xC0C020, 0xC020C0, 0x20C0C0, 0x804020, 0x208040, 0xF0F0F0};

  void WriteThumbnails() const {
    for (int i = 1; i <= 9; ++i) {
      vx::testing::WriteSolidPng(
          (backend.folders.dataDir() / ("thumb" + std::to_string(i) + ".png")).string(), 150, 95,
          kThumbColour[static_cast<size_t>(i)]);
    }
  }

  // settings: the lines under the [Vexlar] header, none for a first run.
  // adjust: changes the values read, as a faulty reader might have left them.
  Configuration& Open(const std::string& settings = "",
                      const std::function<void(Settings&)>& adjust = nullptr) {
    window.reset();
    if (!settings.empty()) backend.folders.WriteSettings("[Vexlar]\n" + settings);
    s = Settings();
    GetData(backend, s);
    if (adjust) adjust(s);
    window = std::make_unique<Configuration>(backend, s);
    window->Load();
    vx::testing::ProcessEvents(backend);
    return *window;
  }

  // Clicks "Apply Changes", which ends the program once it has written.
  void ApplyChanges() { EXPECT_THROW(vx::testing::Click(window->cmdOK), platform::EndOfProgram); }

  // The value a key has in the settings file, exactly as written after the
  // "=", or nothing when the key is not there.
  std::optional<std::string> Written(const std::string& key) const {
    std::istringstream lines(backend.folders.ReadSettings());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
  }

  int LoadErrors() const {
    int count = 0;
    for (const auto& box : backend.boxes) {
      if (vx::testing::MessageOf(box) == "Error Loading Configuration Form.") ++count;
    }
    return count;
  }

  // Made first and gone last: every window below is made with it.
  vx::testing::DialogTestPlatform backend;
  Settings s;
  std::unique_ptr<Configuration> window;
};

}  // namespace vx

// The options dialog opened the way "vexlar /c" opens it: the settings file
// read into a fresh program state, then the window loaded.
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
#include "platform/forms.h"
#include "platform/testing/recorder.h"
#include "platform/testing/ui_driver.h"
#include "starter/starter.h"

namespace vx {

class ConfigFixture : public ::testing::Test {
 protected:
  ConfigFixture() { platform::StartToolkitForTests(); }

  // The thumbnails, each of its own colour so the preview tells them apart.
  static constexpr std::array<uint32_t, 10> kThumbColour{
      0, 0xC02020, 0x20C020, 0x2020C0, 0xC0C020, 0xC020C0, 0x20C0C0, 0x804020, 0x208040, 0xF0F0F0};

  void WriteThumbnails() const {
    for (int i = 1; i <= 9; ++i) {
      vx::testing::WriteSolidPng(recorder.dataDir() + "/thumb" + std::to_string(i) + ".png", 150,
                                 95, kThumbColour[static_cast<size_t>(i)]);
    }
  }

  // settings: the lines under the [Vexlar] header, none for a first run.
  // adjust: changes the state read, as a faulty reader might have left it.
  Configuration& Open(const std::string& settings = "",
                      const std::function<void(Starter&)>& adjust = nullptr) {
    window.reset();
    if (!settings.empty()) recorder.WriteSettings("[Vexlar]\n" + settings);
    s = Starter();
    GetData(s);
    if (adjust) adjust(s);
    window = std::make_unique<Configuration>(s);
    window->Load();
    vx::testing::ProcessEvents();
    return *window;
  }

  // Clicks "Apply Changes", which ends the program once it has written.
  void ApplyChanges() { EXPECT_THROW(vx::testing::Click(window->cmdOK), platform::EndOfProgram); }

  // The value a key has in the settings file, exactly as written after the
  // "=", or nothing when the key is not there.
  std::optional<std::string> Written(const std::string& key) const {
    std::istringstream lines(recorder.ReadSettings());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
  }

  int LoadErrors() const {
    int count = 0;
    for (const auto& box : recorder.boxes) {
      if (vx::testing::MessageOf(box) == "Error Loading Configuration Form.") ++count;
    }
    return count;
  }

  vx::testing::Recorder recorder;
  Starter s;
  std::unique_ptr<Configuration> window;
};

}  // namespace vx

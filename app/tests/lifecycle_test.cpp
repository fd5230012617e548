#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/surface.h"
#include "platform/testing/recorder.h"
#include "platform/windows_only.h"
#include "saver/screen_saver.h"
#include "starter/lifecycle.h"
#include "starter/starter.h"

namespace vx {
namespace {

using platform::RegistryValue;

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() { platform::StartToolkitForTests(); }
  ~LifecycleTest() override { platform::SetRegistryFake(nullptr); }

  std::string Read(std::optional<RegistryValue> value) {
    platform::SetRegistryFake([value](const std::string& path, const std::string& name) {
      EXPECT_EQ(path, "Control Panel\\Desktop");
      EXPECT_EQ(name, "ScreenSaveUsePassword");
      return value;
    });
    return ReadRegValue(platform::HKEY_CURRENT_USER, "Control Panel\\Desktop",
                        "ScreenSaveUsePassword");
  }

  vx::testing::Recorder recorder;
  Starter s;
};

TEST_F(LifecycleTest, RegistryValuesReadAsText) {
  using Bytes = std::vector<uint8_t>;
  EXPECT_EQ(Read(RegistryValue{platform::REG_DWORD, Bytes{1, 0, 0, 0}}), "001");
  EXPECT_EQ(Read(RegistryValue{platform::REG_DWORD, Bytes{0x39, 0x30, 0, 0}}), "123");  // 12345
  EXPECT_EQ(Read(RegistryValue{platform::REG_SZ, Bytes{'1', 0}}), "1");
  EXPECT_EQ(Read(RegistryValue{platform::REG_SZ, Bytes{'y', 'e', 's', 0}}), "yes");
  EXPECT_EQ(Read(std::nullopt), "Not Found");
  platform::SetRegistryFake(nullptr);
  EXPECT_EQ(ReadRegValue(platform::HKEY_CURRENT_USER, "Control Panel\\Desktop", "x"),
            "Not Found");
}

TEST_F(LifecycleTest, ThisSystemIsNeitherOldFamilySoNoPasswordIsEverAsked) {
  EXPECT_EQ(CheckOS(s), "Unknown");
  EXPECT_TRUE(recorder.boxes.empty());
  s.runMode = 1;
  s.osFamily = "Unknown";
  ScreenSaver window(s);
  EXPECT_TRUE(window.Form_QueryUnload());
}

TEST_F(LifecycleTest, KeysAndClicksEndOnlyAFullScreenRun) {
  using Handler = void (*)(ScreenSaver&);
  const Handler handlers[] = {
      [](ScreenSaver& w) { w.Form_Click(); },
      [](ScreenSaver& w) { w.Form_DblClick(); },
      [](ScreenSaver& w) { w.Form_KeyDown(0x01000004); },  // a key without a character
      [](ScreenSaver& w) { w.Form_KeyPress('x'); },
  };
  for (Handler handler : handlers) {
    Starter run;
    run.runMode = 1;
    ScreenSaver window(run);
    window.Load();
    EXPECT_THROW(handler(window), platform::EndOfProgram);
    run.runMode = 4;
    ScreenSaver other(run);
    other.Load();
    handler(other);  // any other mode: nothing happens
  }
  EXPECT_EQ(recorder.ends, 4);
}

TEST_F(LifecycleTest, CleanUpShowsTheCursorReleasesEverySurfaceAndEnds) {
  HDC* surfaces[] = {&s.maskDC, &s.spriteDC, &s.backDC, &s.bufferDC, &s.backPicDC};
  std::vector<HDC> handles;
  for (HDC* surface : surfaces) {
    *surface = platform::CreateSurface(4, 4);
    handles.push_back(*surface);
  }
  int hidden = platform::ShowCursor(false);
  EXPECT_THROW(CleanUp(s), platform::EndOfProgram);
  EXPECT_EQ(platform::ShowCursor(false), hidden);  // raised once by the clean-up
  platform::ShowCursor(true);
  for (HDC handle : handles) EXPECT_EQ(platform::SurfaceRect(handle).width, 0);
  for (HDC* surface : surfaces) EXPECT_EQ(*surface, 0);
  EXPECT_EQ(s.screenSaver, nullptr);
  EXPECT_EQ(recorder.ends, 1);
  EXPECT_TRUE(recorder.boxes.empty());
}

}  // namespace
}  // namespace vx

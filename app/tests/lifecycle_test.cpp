/*
 * Drives a saver run from its start to its end on the test backend, covering the password rule,
 * the input that ends a run, the clean-up and the full-screen start. The end of the program
 * arrives as an EndOfProgram exception thrown out of platform.End(), so a test can catch it, look
 * at platform.ends and carry on with the same objects. Some tests build a ScreenSaver around a
 * Scene and feed it input through its NullWindow; others copy the pictures, read the settings with
 * GetData and let StartSaver build the windows.
 */
#include <gtest/gtest.h>

#include "app/runs.h"
#include "platform/window/forms.h"
#include "platform/testing/bmp.h"
#include "platform/testing/null_test_platform.h"

namespace vx {
namespace {

class LifecycleTest : public ::testing::Test {
 protected:
  // The pictures of a full-screen run, in the test backend's data folder.
  void CopyPictures() {
    const std::filesystem::path data = VEXLAR_TEST_DATA_DIR;
    for (const char* name : {"potmask.bmp", "potsprite.bmp", "buffer.bmp", "potback0.bmp"}) {
      std::filesystem::copy_file(data / name, platform.folders.dataDir() / name);
    }
  }
  // Works only once StartSaver has filled s.active; a mode of another type makes the reference
  // cast throw std::bad_cast.
  SaverRun& Saver() { return dynamic_cast<SaverRun&>(*s.active); }

  // Declared before the Starter built on it: members are constructed in this order and destroyed
  // in reverse, so the platform outlives its user.
  vx::testing::NullTestPlatform platform;
  Starter s{platform};
};

TEST_F(LifecycleTest, ThePasswordSettingIsReadAsTheSystemStoresIt) {
  struct Case {
    const char* name;
    platform::SystemFamily family;
    std::optional<std::string> setting;
    const char* osFamily;
    int16_t usePassword;
  } cases[] = {
      {"a set password on the old family", platform::SystemFamily::kWindows95, "1", "95", 1},
      {"a password that is off", platform::SystemFamily::kWindows95, "0", "95", 0},
      {"a setting that is no number leaves it off", platform::SystemFamily::kWindows95, "yes",
       "95", 0},
      {"no setting at all", platform::SystemFamily::kWindows95, std::nullopt, "95", 0},
      {"the newer family never asks", platform::SystemFamily::kWindowsNT, "1", "NT", 0},
      {"this system has no saver password", platform::SystemFamily::kOther, "1", "Unknown", 0},
  };
  for (const Case& c : cases) {
    platform.system.family = c.family;
    platform.system.passwordSetting = c.setting;
    // The stored text comes back unjudged: "yes" is returned as "yes", and only a missing setting
    // turns into "Not Found".
    EXPECT_EQ(ReadRegValue(s), c.setting.value_or("Not Found")) << c.name;
    // A new Starter for each case, so no family found earlier carries over.
    Starter run(platform);
    run.run.osFamily = CheckOS(run);
    EXPECT_EQ(run.run.osFamily, c.osFamily) << c.name;
  }
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(LifecycleTest, TheSystemFlagIsRaisedAndLoweredOnlyUnderThePasswordRule) {
  s.run.osFamily = "95";
  s.run.usePassword = 1;
  SaverRunning(s, "Disable");
  SaverRunning(s, "enable");
  SaverRunning(s, "other");
  // The command's case is ignored: "Disable" records true, "enable" records false and "other"
  // records nothing, which leaves two entries.
  EXPECT_EQ(platform.system.saverRunning, (std::vector<bool>{true, false}));
  // Without the password even a valid command is dropped, so the count stays at two.
  s.run.usePassword = 0;
  SaverRunning(s, "disable");
  EXPECT_EQ(platform.system.saverRunning.size(), 2u);
}

TEST_F(LifecycleTest, ThePasswordRuleAsksBeforeTheRunEnds) {
  Scene scene(platform, Settings(), 64, 48);
  s.run.runMode = 1;
  s.run.osFamily = "95";
  s.run.usePassword = 1;
  // The last argument is what the window calls to end the run; here it throws, which makes the end
  // visible to EXPECT_THROW.
  ScreenSaver window(platform, s.run, scene, nullptr, [&] { platform.End(); });
  window.Load();
  platform::NullWindow& shown = platform::NullWindowSystem::Of(window);
  platform.system.passwordRight = false;
  shown.Key(65);  // a wrong password keeps the run going
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(platform.ends, 0);
  platform.system.passwordRight = true;
  EXPECT_THROW(shown.Key(65), platform::EndOfProgram);
  // One question for the wrong password and one for the right one.
  EXPECT_EQ(platform.system.verifications, 2);
  // Without the rule the run ends without asking.
  s.run.osFamily = "Unknown";
  // usePassword is still 1 here, so the family alone switches the question off and the count below
  // stays at 2.
  ScreenSaver other(platform, s.run, scene, nullptr, [&] { platform.End(); });
  other.Load();
  EXPECT_THROW(platform::NullWindowSystem::Of(other).Key(65), platform::EndOfProgram);
  EXPECT_EQ(platform.system.verifications, 2);
}

TEST_F(LifecycleTest, KeysAndClicksEndOnlyAFullScreenRun) {
  using Input = void (*)(platform::NullWindow&);
  const Input inputs[] = {
      [](platform::NullWindow& w) { w.Click(1, 1); },
      [](platform::NullWindow& w) { w.DoubleClick(); },
      [](platform::NullWindow& w) { w.Key(0x01000004); },  // a key without a character
      [](platform::NullWindow& w) { w.Key(88, 'x'); },
  };
  Scene scene(platform, Settings(), 64, 48);
  for (Input input : inputs) {
    RunState run;
    run.runMode = 1;
    ScreenSaver window(platform, run, scene, nullptr, [&] { platform.End(); });
    window.Load();
    EXPECT_THROW(input(platform::NullWindowSystem::Of(window)), platform::EndOfProgram);
    RunState other;
    // Mode 5 stands in for the modes other than full screen; an exception from the bare call below
    // would fail the test.
    other.runMode = 5;
    ScreenSaver framed(platform, other, scene, nullptr, [&] { platform.End(); });
    framed.Load();
    input(platform::NullWindowSystem::Of(framed));  // any other mode: nothing happens
  }
  // Four inputs, each ending the mode 1 run once and the mode 5 run not at all.
  EXPECT_EQ(platform.ends, 4);
}

// The message is a label of its own: a click on it does not end the run,
// a click anywhere else does, and keys end it wherever the pointer is.
TEST_F(LifecycleTest, AClickOnTheMessageDoesNotEndTheRun) {
  Settings settings;
  settings.message = -1;
  settings.messagetext = "hello";
  Scene scene(platform, settings, 1024, 768);
  RunState run;
  run.runMode = 1;
  ScreenSaver window(platform, run, scene, nullptr, [&] { platform.End(); });
  window.Load();  // places the message
  // Read after Load, because the box has no place before it.
  const platform::Rect label = scene.screenlabelBox;
  // An empty box would have no inside pixels for the cases below to click on.
  ASSERT_GT(label.width, 0);
  platform::NullWindow& shown = platform::NullWindowSystem::Of(window);
  struct Case {
    const char* where;
    int x, y;
    bool ends;
  } cases[] = {
      {"its top-left pixel", label.x, label.y, false},
      {"its bottom-right pixel", label.x + label.width - 1, label.y + label.height - 1, false},
      {"just left of it", label.x - 1, label.y, true},
      {"just below it", label.x, label.y + label.height, true},
      {"the middle of the screen", 512, 384, true},
  };
  for (const Case& c : cases) {
    if (c.ends) {
      EXPECT_THROW(shown.Click(c.x, c.y), platform::EndOfProgram) << c.where;
    } else {
      shown.Click(c.x, c.y);
    }
  }
  EXPECT_THROW(shown.Key(65), platform::EndOfProgram);
  // With the message off, the same place is just the screen.
  scene.settings.message = 0;
  // The window is not loaded again, so the click has to look at the current setting and not just
  // at the box placed earlier.
  EXPECT_THROW(shown.Click(label.x, label.y), platform::EndOfProgram);
}

TEST_F(LifecycleTest, CleanUpShowsTheCursorReleasesEverySurfaceAndEnds) {
  CopyPictures();
  GetData(platform, s.settings);
  StartSaver(s);
  SaverRun& run = Saver();
  ASSERT_FALSE(run.Scenes().empty());
  for (const auto& scene : run.Scenes()) {
    SceneSurfaces& d = scene->surfaces;
    // Every surface gets content first, so that finding it empty later proves a release and not
    // that it was never filled.
    for (platform::Surface* surface :
         {&d.maskDC, &d.spriteDC, &d.backDC, &d.bufferDC, &d.backPicDC}) {
      *surface = platform::Surface::Blank(4, 4);
    }
  }
  // ShowCursor returns a count that hiding lowers by one. The clean-up raises it by one, so hiding
  // again gives the same number; without that raise it would be one lower.
  int hidden = platform::ShowCursor(platform, false);
  EXPECT_THROW(CleanUp(s), platform::EndOfProgram);
  EXPECT_EQ(platform::ShowCursor(platform, false), hidden);  // raised once by the clean-up
  platform::ShowCursor(platform, true);
  // The scenes outlive the clean-up, which empties their surfaces but leaves the run itself in
  // place; the windows are gone.
  for (const auto& scene : run.Scenes()) {
    SceneSurfaces& d = scene->surfaces;
    for (platform::Surface* surface :
         {&d.maskDC, &d.spriteDC, &d.backDC, &d.bufferDC, &d.backPicDC}) {
      EXPECT_TRUE(surface->Empty());
    }
  }
  EXPECT_TRUE(run.Windows().empty());
  EXPECT_EQ(platform.ends, 1);
  EXPECT_TRUE(platform.boxes.empty());

  // A preview's clean-up releases its strip.
  Starter previewing(platform);
  auto preview = std::make_unique<PreviewMode>();
  // Taken before the move below, which hands over ownership but leaves the object where it is, so
  // the reference stays good.
  PreviewRun& shown = preview->preview;
  shown.surfaces.spriteDC = platform::Surface::Blank(4, 4);
  previewing.active = std::move(preview);
  EXPECT_THROW(CleanUp(previewing), platform::EndOfProgram);
  EXPECT_TRUE(shown.surfaces.spriteDC.Empty());
  EXPECT_EQ(platform.ends, 2);
  EXPECT_TRUE(platform.boxes.empty());
}

// A full-screen run on the test backend's screen: one scene per monitor,
// the whole scene presented, and the end at the first key.
TEST_F(LifecycleTest, StartSaverSetsUpAScenePerMonitorAndShowsIt) {
  CopyPictures();
  GetData(platform, s.settings);
  StartSaver(s);
  const SaverRun& run = Saver();
  const std::vector<platform::Rect> monitors = platform.Monitors();
  // Stops the test here on a mismatch, before the [0] lookups below.
  ASSERT_EQ(run.Scenes().size(), monitors.size());
  ASSERT_EQ(run.Windows().size(), monitors.size());
  EXPECT_EQ(run.Scenes()[0]->screenWidth, monitors[0].width);
  EXPECT_EQ(run.Windows()[0]->maintimer.Interval(), 70);
  EXPECT_TRUE(run.Windows()[0]->maintimer.Enabled());
  EXPECT_TRUE(platform.boxes.empty());
  // Each monitor's window covers it and shows its scene; frames come every
  // 70 ms, and only what changed goes to the screen.
  platform::NullWindow& first = platform::NullWindowSystem::Of(*run.Windows()[0]);
  EXPECT_TRUE(first.visible);
  EXPECT_TRUE(first.topmost);
  EXPECT_FALSE(platform.windows.cursorVisible);
  // Compares addresses: the window presents the scene's own buffer, not a copy of it.
  ASSERT_EQ(first.presented, &run.Scenes()[0]->surfaces.bufferDC);
  const size_t presents = first.presents.size();
  // 210 ms at 70 ms a frame makes exactly three more presents.
  platform.Advance(70 * 3);
  EXPECT_EQ(first.presents.size(), presents + 3);
  // Each present lists the areas it updates; a short list shows that a frame sends pieces.
  EXPECT_LT(first.presents.back().size(), 20u);
  EXPECT_THROW(first.Key(24), platform::EndOfProgram);
  EXPECT_TRUE(platform.windows.cursorVisible);
}

}  // namespace
}  // namespace vx

// Wallpaper mode: -root where the system has no root window draws a scene
// of each monitor's size on its background, follows the monitors, covers
// nothing, takes no lock and ends on a signal; with no background to draw
// on it says so and ends with status 1.
#include <gtest/gtest.h>

#include "app/runs.h"
#include "platform/testing/null_test_platform.h"

namespace vx {
namespace {

class WallpaperTest : public ::testing::Test {
 protected:
  WallpaperTest() {
    const std::filesystem::path data = VEXLAR_TEST_DATA_DIR;
    for (const char* name : {"potmask.bmp", "potsprite.bmp", "buffer.bmp", "potback0.bmp"}) {
      std::filesystem::copy_file(data / name, platform.folders.dataDir() / name);
    }
    // A system without a root window (Wayland), two monitors.
    platform.windows.rootWindow = 0;
    platform.monitors = {{0, 0, 800, 600}, {800, 0, 640, 480}};
    platform.windows.backgrounds = platform.monitors;
  }
  std::vector<std::pair<int, int>> ScenesShown() {
    std::vector<std::pair<int, int>> sizes;
    for (const platform::NullView* view : platform.windows.views) {
      if (view->presented != nullptr)
        sizes.emplace_back(view->presented->Width(), view->presented->Height());
    }
    return sizes;
  }

  const HackRun& Run() const { return dynamic_cast<const HackRun&>(*s.active); }

  vx::testing::NullTestPlatform platform;
  Starter s{platform};
};

TEST_F(WallpaperTest, EachMonitorsBackgroundShowsASceneOfItsSizeUntilASignal) {
  RunHack(s, HackRequest{});
  ASSERT_EQ(Run().Wallpapers().size(), 2u);
  EXPECT_EQ(ScenesShown(), (std::vector<std::pair<int, int>>{{800, 600}, {640, 480}}));
  EXPECT_EQ(platform.covers, 0);
  EXPECT_TRUE(platform.boxes.empty());
  // The frames go on.
  const int presents = platform.windows.views.front()->presents;
  platform.Advance(70 * 3);
  EXPECT_EQ(platform.windows.views.front()->presents, presents + 3);
  EXPECT_THROW(platform.terminateAction(), platform::EndOfProgram);
  EXPECT_EQ(platform.exitStatus, 0);
}

TEST_F(WallpaperTest, MonitorsComingAndGoingGetTheirScenes) {
  RunHack(s, HackRequest{});
  ASSERT_TRUE(platform.monitorsChanged);
  platform.monitors = {{0, 0, 1024, 768}};
  platform.windows.backgrounds = platform.monitors;
  platform.monitorsChanged();
  EXPECT_EQ(ScenesShown(), (std::vector<std::pair<int, int>>{{1024, 768}}));
  ASSERT_EQ(Run().Wallpapers().size(), 1u);
  platform.monitors = {{0, 0, 1024, 768}, {1024, 0, 320, 200}, {1344, 0, 800, 600}};
  platform.windows.backgrounds = platform.monitors;
  platform.monitorsChanged();
  EXPECT_EQ(ScenesShown(),
            (std::vector<std::pair<int, int>>{{1024, 768}, {320, 200}, {800, 600}}));
}

TEST_F(WallpaperTest, NoBackgroundToDrawOnEndsWithStatusOne) {
  platform.windows.backgrounds.clear();
  EXPECT_THROW(RunHack(s, HackRequest{}), platform::EndOfProgram);
  EXPECT_EQ(platform.exitStatus, 1);
}

TEST_F(WallpaperTest, AFrameworksWindowIsStillHackMode) {
  platform.windows.foreignWindows[0x400001] = {0, 0, 320, 240};
  HackRequest request;
  request.named = true;
  request.windowId = "0x400001";
  RunHack(s, request);
  EXPECT_TRUE(Run().Wallpapers().empty());
  ASSERT_TRUE(Run().Framed());
  EXPECT_EQ(ScenesShown(), (std::vector<std::pair<int, int>>{{320, 240}}));
}

}  // namespace
}  // namespace vx

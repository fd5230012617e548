#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/forms.h"
#include "platform/surface.h"
#include "platform/testing/bmp.h"
#include "platform/testing/recorder.h"
#include "starter/starter.h"
#include "surfaces/surfaces.h"

namespace vx {
namespace {

using platform::GetPixel;
using platform::SurfaceRect;

uint32_t TileColour(int x, int y) {
  return (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x42u;
}

class LoadPicsTest : public ::testing::Test {
 protected:
  LoadPicsTest() {
    platform::StartToolkitForTests();
    const std::string data = recorder.dataDir() + "/";
    testing::WriteSolidBmp(data + "potmask.bmp", 40, 20, 0xFFFFFF);
    testing::WriteSolidBmp(data + "potsprite.bmp", 40, 20, 0x000000);
    testing::WriteSolidBmp(data + "potpreview.bmp", 30, 10, 0x00FF00);
    testing::WriteSolidBmp(data + "buffer.bmp", 1920, 1080, 0x000000);
    WriteTile(data + "potback0.bmp", 141, 124);
    WriteTile(data + "potback1.bmp", 216, 319);
    WriteTile(data + "potback2.bmp", 225, 225);
    s.runMode = 1;
    Background(0);
  }
  static void WriteTile(const std::string& path, int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(TileColour(x, y));
    }
    testing::WriteBmp(path, width, height, pixels);
  }
  void Background(int16_t choice) {
    const int16_t sizes[3][3] = {{141, 124, 1}, {216, 319, 2}, {225, 225, 1}};
    s.background = choice;
    s.backWidth = choice < 3 ? sizes[choice][0] : 0;
    s.backHeight = choice < 3 ? sizes[choice][1] : 0;
    s.backLayout = choice < 3 ? sizes[choice][2] : 3;
  }
  void Remove(const char* name) { std::filesystem::remove(recorder.dataDir() + "/" + name); }

  vx::testing::Recorder recorder;
  Starter s;
};

TEST_F(LoadPicsTest, LoadsTheFullScreenSetAndTilesTheBackground) {
  LoadPics(s);
  EXPECT_EQ(s.screenWidth, platform::ScreenWidthPixels());
  ASSERT_GT(s.screenWidth, 282);
  ASSERT_GT(s.screenHeight, 248);
  EXPECT_GT(s.maskDC, 0);
  EXPECT_GT(s.spriteDC, 0);
  EXPECT_GT(s.bufferDC, 0);
  EXPECT_GT(s.backDC, 0);
  EXPECT_GT(s.backPicDC, 0);
  EXPECT_TRUE(recorder.boxes.empty());
  EXPECT_EQ(SurfaceRect(s.maskDC).width, 40);  // a surface keeps its file's size
  // Every tile starts at a multiple of the tile size.
  for (auto [x, y] : {std::pair{0, 0}, {141, 0}, {282, 124}, {150, 130}, {140, 123}}) {
    EXPECT_EQ(GetPixel(s.backDC, x, y), TileColour(x % 141, y % 124)) << x << "," << y;
  }
}

TEST_F(LoadPicsTest, CentresThePictureWithHalvesToEven) {
  Background(1);
  LoadPics(s);
  const int32_t left = static_cast<int32_t>(std::nearbyint(s.screenWidth / 2.0 - 108));
  const int32_t top = static_cast<int32_t>(std::nearbyint(s.screenHeight / 2.0 - 159.5));
  EXPECT_EQ(GetPixel(s.backDC, left, top), TileColour(0, 0));
  EXPECT_EQ(GetPixel(s.backDC, left + 215, top + 318), TileColour(215, 318));
  EXPECT_EQ(GetPixel(s.backDC, left - 1, top), 0u);
  EXPECT_EQ(GetPixel(s.backDC, left, top + 319), 0u);
}

TEST_F(LoadPicsTest, SolidBlackReadsNoBackgroundFile) {
  Background(3);
  Remove("potback0.bmp");
  LoadPics(s);
  EXPECT_EQ(s.backPicDC, 0);
  EXPECT_TRUE(recorder.boxes.empty());
  EXPECT_EQ(GetPixel(s.backDC, 10, 10), 0u);
}

TEST_F(LoadPicsTest, ASmallBufferPictureIsMadeScreenSized) {
  testing::WriteSolidBmp(recorder.dataDir() + "/buffer.bmp", 100, 50, 0x0000FF);
  Background(3);
  LoadPics(s);
  for (platform::HDC surface : {s.bufferDC, s.backDC}) {
    EXPECT_EQ(SurfaceRect(surface).width, s.screenWidth);
    EXPECT_EQ(SurfaceRect(surface).height, s.screenHeight);
    EXPECT_EQ(GetPixel(surface, 99, 49), 0x0000FFu);
    EXPECT_EQ(GetPixel(surface, 100, 49), 0u);
  }
}

TEST_F(LoadPicsTest, EachFailedLoadShowsItsBoxReleasesAndGoesOn) {
  struct Case {
    const char* missing;
    int16_t background;
    std::vector<std::string> messages;
    bool mask, sprite, buffer, back, backPic;
  } cases[] = {
      {"potmask.bmp", 0, {"Failure In Creating Mask DC"}, false, false, false, false, false},
      {"potsprite.bmp", 0, {"Failure in creating sprite dc"}, false, false, true, true, true},
      // Both buffer surfaces come from the one file.
      {"buffer.bmp", 0, {"Failure In Creating Buffer DC", "Failure In Creating Background DC"},
       false, false, false, false, true},
      {"potback0.bmp", 0, {"Failure In Creating Tiled Background DC"}, false, false, true, false,
       false},
      {"potback1.bmp", 1, {"Failure In Creating Centered Background DC"}, false, false, true, false,
       false},
  };
  for (const Case& c : cases) {
    testing::Recorder local;  // a fresh data folder per case
    const std::string data = local.dataDir() + "/";
    testing::WriteSolidBmp(data + "potmask.bmp", 40, 20, 0xFFFFFF);
    testing::WriteSolidBmp(data + "potsprite.bmp", 40, 20, 0);
    testing::WriteSolidBmp(data + "buffer.bmp", 800, 600, 0);
    WriteTile(data + "potback0.bmp", 141, 124);
    WriteTile(data + "potback1.bmp", 216, 319);
    std::filesystem::remove(data + c.missing);
    Starter fresh;
    fresh.runMode = 1;
    s = fresh;
    Background(c.background);
    LoadPics(s);
    EXPECT_EQ(local.texts(), c.messages) << c.missing;
    for (const auto& box : local.boxes) EXPECT_EQ(box.title, "Vexlar");  // plain boxes
    EXPECT_EQ(s.maskDC > 0, c.mask) << c.missing;
    EXPECT_EQ(s.spriteDC > 0, c.sprite) << c.missing;
    EXPECT_EQ(s.bufferDC > 0, c.buffer) << c.missing;
    EXPECT_EQ(s.backDC > 0, c.back) << c.missing;
    EXPECT_EQ(s.backPicDC > 0, c.backPic) << c.missing;
  }
}

TEST_F(LoadPicsTest, BrokenFilesFailLikeMissingOnes) {
  std::ofstream(recorder.dataDir() + "/potsprite.bmp") << "BM not really a bitmap";
  LoadPics(s);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].text, "Failure in creating sprite dc");
  EXPECT_EQ(s.maskDC, 0);
}

TEST_F(LoadPicsTest, PreviewModeLoadsOnlyTheStrip) {
  s.runMode = 4;
  LoadPics(s);
  EXPECT_GT(s.spriteDC, 0);
  EXPECT_EQ(s.maskDC, 0);
  EXPECT_EQ(s.backDC, 0);
  Remove("potpreview.bmp");
  Starter again;
  again.runMode = 4;
  LoadPics(again);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].text, "Failure In Creating Preview Sprite DC");
}

TEST_F(LoadPicsTest, FreeDCReleasesOnceAndLeavesTheVariable) {
  platform::HDC surface = LoadPicDC(recorder.dataDir() + "\\potmask.bmp");
  ASSERT_GT(surface, 0);
  EXPECT_EQ(FreeDC(surface), 1);
  EXPECT_GT(surface, 0);
  EXPECT_EQ(FreeDC(0), 0);
  EXPECT_EQ(LoadPicDC(recorder.dataDir() + "\\nothing.bmp"), 0);
}

}  // namespace
}  // namespace vx

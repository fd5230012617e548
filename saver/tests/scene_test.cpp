#include <gtest/gtest.h>

#include <array>

#include "platform/forms.h"
#include "platform/surface.h"
#include "platform/testing/recorder.h"
#include "saver/screen_saver.h"

namespace vx {
namespace {

using Row = std::array<int, 8>;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    platform::StartToolkitForTests();
    s.screenWidth = 800;
    s.screenHeight = 600;
    s.speed = 70;
    s.quantity = 5;
    s.background = 3;
    s.musicchoice = 3;  // no music: every command fails quietly
  }
  void SetUp(int16_t picchoice, bool synchronized = false) {
    s.picchoice = picchoice;
    s.synchronize = synchronized ? -1 : 0;
    window = std::make_unique<ScreenSaver>(s);
    window->SceneSetUp();
  }
  template <typename Field>
  Row Each(Field field) {
    Row row{};
    for (size_t n = 1; n <= 8; ++n) row[n - 1] = s.sprites[n].*field;
    return row;
  }

  vx::testing::Recorder recorder;
  Starter s;
  std::unique_ptr<ScreenSaver> window;
};

TEST_F(SceneTest, OneTypeForAllAlternatesDirectionsFromTheChosenRow) {
  struct Case {
    int16_t picchoice;
    Row xSpeed, spin;
  } cases[] = {
      {1, {5, 5, -5, 5, -5, 5, -5, 5}, {1, 1, -1, 1, -1, 1, -1, 1}},
      {3, {5, -5, 5, 5, -5, 5, -5, 5}, {-1, 1, -1, -1, 1, -1, 1, -1}},
      {4, {-5, 5, -5, 5, -5, 5, -5, 5}, {-1, 1, -1, 1, -1, 1, -1, 1}},
  };
  for (const Case& c : cases) {
    SetUp(c.picchoice);
    EXPECT_EQ(Each(&sprite::xSpeed), c.xSpeed) << c.picchoice;
    EXPECT_EQ(Each(&sprite::spindirect), c.spin) << c.picchoice;
    const ImageType& type = kImageTypes[static_cast<size_t>(c.picchoice - 1)];
    for (size_t n = 1; n <= 8; ++n) {
      EXPECT_EQ(s.sprites[n].CelStartX, type.CelStartX);
      EXPECT_EQ(s.sprites[n].CelWidth, type.CelWidth);
      EXPECT_EQ(s.sprites[n].Active, -1);
      EXPECT_GE(s.sprites[n].CelNum, 1);
      EXPECT_LE(s.sprites[n].CelNum, type.CelCount);
    }
  }
  SetUp(1);
  EXPECT_EQ(Each(&sprite::yspeed), (Row{-5, -5, -5, 5, 5, -5, -5, 5}));
}

TEST_F(SceneTest, StartCelsAreDrawnFromTheSeededGenerator) {
  platform::SeedRandom(7);
  SetUp(1);
  Row first = Each(&sprite::CelNum);
  platform::SeedRandom(7);
  SetUp(1);
  EXPECT_EQ(Each(&sprite::CelNum), first);
  EXPECT_NE(first, (Row{first[0], first[0], first[0], first[0], first[0], first[0], first[0],
                        first[0]}));
}

TEST_F(SceneTest, SynchronizedSpritesTurnInStep) {
  SetUp(2, true);
  EXPECT_EQ(Each(&sprite::xSpeed), (Row{5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(Each(&sprite::spindirect), (Row{-1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(Each(&sprite::CelNum), (Row{}));
}

TEST_F(SceneTest, SelectAllShowsEveryTypeWithItsOwnRow) {
  SetUp(9);
  EXPECT_EQ(s.quantity, 8);
  for (size_t n = 1; n <= 8; ++n) {
    const ImageType& type = kImageTypes[n - 1];
    EXPECT_EQ(s.sprites[n].CelStartY, type.CelStartY) << n;
    EXPECT_EQ(s.sprites[n].xSpeed, type.xSpeed) << n;
    EXPECT_EQ(s.sprites[n].spindirect, type.spindirect) << n;
    EXPECT_EQ(s.sprites[n].CelNum, 0) << n;
  }
}

TEST_F(SceneTest, StartPlacesOnTwoRows) {
  SetUp(1);
  EXPECT_EQ(Each(&sprite::XCoord), (Row{25, 225, 425, 625, 25, 225, 425, 625}));
  EXPECT_EQ(Each(&sprite::YCoord), (Row{25, 325, 25, 325, 325, 25, 325, 25}));
  s.screenWidth = 1366;
  s.screenHeight = 767;
  SetUp(1);
  EXPECT_EQ(s.sprites[2].XCoord, 366);  // 366.5 rounds to even
  EXPECT_EQ(s.sprites[2].YCoord, 408);  // 408.5 rounds to even
  EXPECT_EQ(s.sprites[4].XCoord, 1050);  // 1024.5 + 25
}

TEST_F(SceneTest, CentredModeStandsOneImageStillInTheMiddle) {
  s.centered = -1;
  s.quantity = 1;
  SetUp(8);
  EXPECT_EQ(s.sprites[1].XCoord, 288);
  EXPECT_EQ(s.sprites[1].YCoord, 238);
  EXPECT_EQ(s.sprites[1].CelStartX, 1333);
  EXPECT_EQ(s.sprites[1].CelWidth, 223);
  EXPECT_EQ(s.sprites[1].CelCount, 3);
  EXPECT_EQ(s.sprites[1].xSpeed, 0);
  EXPECT_EQ(s.sprites[1].yspeed, 0);
  SetUp(1);
  EXPECT_EQ(s.sprites[1].XCoord, 350);
  EXPECT_EQ(s.sprites[1].YCoord, 250);
}

TEST_F(SceneTest, BackgroundIsCopiedToWindowAndBufferUnlessSolidBlack) {
  s.backDC = platform::CreateSurface(800, 600);
  s.bufferDC = platform::CreateSurface(800, 600);
  platform::SetPixel(s.backDC, 10, 10, 0x123456);
  s.background = 0;
  SetUp(1);
  EXPECT_EQ(platform::GetPixel(s.bufferDC, 10, 10), 0x123456u);
  EXPECT_EQ(platform::GetPixel(window->hDC(), 10, 10), 0x123456u);

  platform::SetPixel(s.bufferDC, 10, 10, 0x0000FF);
  s.background = 3;
  SetUp(1);
  EXPECT_EQ(platform::GetPixel(s.bufferDC, 10, 10), 0x0000FFu);
  EXPECT_EQ(platform::GetPixel(window->hDC(), 10, 10), 0u);
  EXPECT_TRUE(recorder.boxes.empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(SceneTest, HandEditedValuesOutOfRangeAreBroughtIntoRange) {
  s.quantity = 12;
  SetUp(0);
  EXPECT_EQ(s.quantity, 8);
  EXPECT_EQ(s.sprites[1].CelStartX, kImageTypes[0].CelStartX);
  EXPECT_EQ(s.sprites[8].Active, -1);
  s.quantity = 3;
  SetUp(-4);
  EXPECT_EQ(s.sprites[2].CelCount, kImageTypes[0].CelCount);
}

}  // namespace
}  // namespace vx

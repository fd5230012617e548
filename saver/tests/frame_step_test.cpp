/*
 * Tests for Scene::DrawFrame, run on a 200 by 120 screen small enough to check single pixels. The
 * fixture fills the surfaces by hand instead of loading pictures, so each expected colour follows
 * from a position or a cel number. A test changes a sprite or a setting, draws one or more frames,
 * then reads back the buffer and the sprite's fields. SceneSetUp is not called, so the fixture
 * itself turns on the damage record and places the sprites.
 */
#include <gtest/gtest.h>

#include "platform/drawing/surface.h"
#include "platform/testing/bmp.h"
#include "platform/testing/null_test_platform.h"
#include "saver/scene.h"

namespace vx {
namespace {

using platform::Surface;

constexpr int kWidth = 200, kHeight = 120;

uint32_t BackAt(int x, int y) { return testing::PlaceColour(x, y, 0x11); }
uint32_t CelColour(int cel) { return 0xAA0000u + 0x10u * static_cast<uint32_t>(cel); }

// A tiny world: a patterned background and a strip of six 4x4 cels at (1, 1)
// whose middle 2x2 pixels are the image.
class FrameStepTest : public ::testing::Test {
 protected:
  FrameStepTest() : s(platform, Settings(), kWidth, kHeight) {
    SceneSurfaces& d = s.surfaces;
    d.backDC = Surface::Blank(kWidth, kHeight);
    d.bufferDC = Surface::Blank(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) d.backDC.SetPixel(x, y, BackAt(x, y));
    }
    platform::BitBlt(d.bufferDC, 0, 0, kWidth, kHeight, d.backDC, 0, 0, platform::SRCCOPY);
    d.maskDC = Surface::Blank(30, 6);
    d.spriteDC = Surface::Blank(30, 6);
    // White mask pixels leave the buffer as it is under SRCAND. The black ones set below clear it,
    // so SRCPAINT then puts in the cel's exact colour.
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 30; ++x) d.maskDC.SetPixel(x, y, 0xFFFFFF);
    }
    // Cel 2, for example, has its image at x 10 and 11, y 2 and 3 of the sheets.
    for (int cel = 0; cel < 6; ++cel) {
      for (int dy = 1; dy <= 2; ++dy) {
        for (int dx = 1; dx <= 2; ++dx) {
          d.maskDC.SetPixel(1 + 4 * cel + dx, 1 + dy, 0);
          d.spriteDC.SetPixel(1 + 4 * cel + dx, 1 + dy, CelColour(cel));
        }
      }
    }
    d.bufferDC.TrackDamage(true);
    for (size_t n = 1; n <= 8; ++n) s.sprites[n] = Still(100, 60);
    s.settings.quantity = 1;
  }

  // The image covers only the middle of the box: a sprite at (100, 60) colours (101, 61) to (102,
  // 62).
  static sprite Still(int32_t x, int32_t y) {
    sprite one;
    one.Active = -1;
    one.XCoord = x;
    one.YCoord = y;
    one.CelWidth = one.CelHeight = 4;
    one.CelStartX = one.CelStartY = 1;
    one.CelCount = 6;
    one.spindirect = 1;
    return one;
  }

  uint32_t Buffer(int x, int y) { return s.surfaces.bufferDC.Pixel(x, y); }

  vx::testing::NullTestPlatform platform;
  Scene s;
};

TEST_F(FrameStepTest, ErasesAtTheOldPlaceAndDrawsTheNextCelAtTheNew) {
  s.sprites[1] = Still(100, 50);
  s.sprites[1].xSpeed = 5;
  s.sprites[1].yspeed = -5;
  s.surfaces.bufferDC.SetPixel(101, 51, 0x00FF00);  // last frame's image
  s.DrawFrame();
  EXPECT_EQ(Buffer(101, 51), BackAt(101, 51));
  EXPECT_EQ(s.sprites[1].XCoord, 105);
  EXPECT_EQ(s.sprites[1].YCoord, 45);
  EXPECT_EQ(Buffer(106, 46), CelColour(1));
  EXPECT_EQ(Buffer(107, 47), CelColour(1));
  EXPECT_EQ(Buffer(105, 45), BackAt(105, 45));  // around the image the background shows
}

TEST_F(FrameStepTest, CelNumbersWrapBothWays) {
  struct Case {
    int16_t celNum, spin, expected;
  } cases[] = {{5, 1, 0}, {0, -1, 5}, {6, 1, 0}, {6, -1, 5}, {2, 1, 3}};
  for (const Case& c : cases) {
    s.sprites[1] = Still(100, 60);
    s.sprites[1].CelNum = c.celNum;
    s.sprites[1].spindirect = c.spin;
    s.DrawFrame();
    EXPECT_EQ(s.sprites[1].CelNum, c.expected) << c.celNum << " " << c.spin;
    EXPECT_EQ(Buffer(101, 61), CelColour(c.expected));
  }
}

TEST_F(FrameStepTest, TrailsKeepEveryEarlierCel) {
  s.settings.trailing = -1;
  s.sprites[1].xSpeed = 4;
  s.DrawFrame();
  s.DrawFrame();
  EXPECT_EQ(Buffer(105, 61), CelColour(1));  // first frame's cel at x 104
  EXPECT_EQ(Buffer(109, 61), CelColour(2));
  s.settings.trailing = 0;
  // With trails off, the frame first restores the box at x 108, then moves the sprite on to 112.
  s.DrawFrame();
  EXPECT_EQ(Buffer(109, 61), BackAt(109, 61));
}

TEST_F(FrameStepTest, LaterSpritesDrawOverEarlierOnesAndOnlyThoseInPlayMove) {
  s.settings.quantity = 3;
  s.sprites[2].CelNum = 2;  // same place, a different cel
  for (size_t n = 4; n <= 8; ++n) {
    s.sprites[n] = Still(150, 90);
    s.sprites[n].xSpeed = 3;
  }
  // Sprites 4 to 8 are active too; the quantity of 3 alone keeps them out of the frame.
  s.DrawFrame();
  EXPECT_EQ(Buffer(101, 61), CelColour(1));  // sprite 3 (cel 0 -> 1) was drawn last
  EXPECT_EQ(s.sprites[2].CelNum, 3);
  for (size_t n = 4; n <= 8; ++n) {
    EXPECT_EQ(s.sprites[n].XCoord, 150);
    EXPECT_EQ(s.sprites[n].CelNum, 0);
  }
  EXPECT_EQ(Buffer(151, 91), BackAt(151, 91));
}

TEST_F(FrameStepTest, InactiveSpritesAreSkipped) {
  s.sprites[1].Active = 0;
  s.sprites[1].xSpeed = 3;
  s.DrawFrame();
  EXPECT_EQ(s.sprites[1].XCoord, 100);
  EXPECT_EQ(Buffer(101, 61), BackAt(101, 61));
}

TEST_F(FrameStepTest, TheMessageStandsOnItsBlackBoxEveryFrameOnlyWhenItIsOn) {
  Surface text = Surface::Blank(6, 4);
  text.SetPixel(1, 1, 0x008000);
  // x is 200 / 2 - 6 / 2 = 97 and y is 120 - 4 - 10 = 106.
  s.PlaceMessage(std::move(text));
  // At the bottom centre, ten pixels above the edge.
  EXPECT_EQ(s.screenlabelBox, (platform::Rect{97, 106, 6, 4}));
  s.DrawFrame();
  EXPECT_EQ(Buffer(98, 107), BackAt(98, 107));
  s.settings.message = -1;
  s.DrawFrame();
  EXPECT_EQ(Buffer(98, 107), 0x008000u);
  EXPECT_EQ(Buffer(97, 106), 0u);
  EXPECT_EQ(Buffer(97, 105), BackAt(97, 105));
}

TEST_F(FrameStepTest, EachFrameMarksOnlyWhatItChanged) {
  s.sprites[1].xSpeed = 3;
  // Empties the record, so that the next take holds this one frame's changes.
  s.surfaces.bufferDC.TakeDamage();
  s.DrawFrame();
  const std::vector<platform::Rect> changed = s.surfaces.bufferDC.TakeDamage();
  // The erase at the old place and the draw at the new one.
  EXPECT_EQ(changed, (std::vector<platform::Rect>{{100, 60, 4, 4}, {103, 60, 4, 4}}));
}

}  // namespace
}  // namespace vx

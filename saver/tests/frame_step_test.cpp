#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/surface.h"
#include "platform/testing/recorder.h"
#include "saver/screen_saver.h"

namespace vx {
namespace {

using platform::GetPixel;
using platform::SetPixel;

constexpr int kWidth = 200, kHeight = 120;

uint32_t BackAt(int x, int y) {
  return (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x11u;
}
uint32_t CelColour(int cel) { return 0xAA0000u + 0x10u * static_cast<uint32_t>(cel); }

// A tiny world: a patterned background and a strip of six 4x4 cels at (1, 1)
// whose middle 2x2 pixels are the image.
class FrameStepTest : public ::testing::Test {
 protected:
  FrameStepTest() {
    platform::StartToolkitForTests();
    s.screenWidth = kWidth;
    s.screenHeight = kHeight;
    s.backDC = platform::CreateSurface(kWidth, kHeight);
    s.bufferDC = platform::CreateSurface(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) SetPixel(s.backDC, x, y, BackAt(x, y));
    }
    platform::BitBlt(s.bufferDC, 0, 0, kWidth, kHeight, s.backDC, 0, 0, platform::SRCCOPY);
    s.maskDC = platform::CreateSurface(30, 6);
    s.spriteDC = platform::CreateSurface(30, 6);
    platform::BitBlt(s.maskDC, 0, 0, 30, 6, 0, 0, 0, platform::BLACKNESS);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 30; ++x) SetPixel(s.maskDC, x, y, 0xFFFFFF);
    }
    for (int cel = 0; cel < 6; ++cel) {
      for (int dy = 1; dy <= 2; ++dy) {
        for (int dx = 1; dx <= 2; ++dx) {
          SetPixel(s.maskDC, 1 + 4 * cel + dx, 1 + dy, 0);
          SetPixel(s.spriteDC, 1 + 4 * cel + dx, 1 + dy, CelColour(cel));
        }
      }
    }
    platform::TrackDamage(s.bufferDC, true);
    window = std::make_unique<ScreenSaver>(s);
    for (size_t n = 1; n <= 8; ++n) s.sprites[n] = Still(100, 60);
    s.quantity = 1;
  }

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

  uint32_t Buffer(int x, int y) { return GetPixel(s.bufferDC, x, y); }

  vx::testing::Recorder recorder;
  Starter s;
  std::unique_ptr<ScreenSaver> window;
};

TEST_F(FrameStepTest, ErasesAtTheOldPlaceAndDrawsTheNextCelAtTheNew) {
  s.sprites[1] = Still(100, 50);
  s.sprites[1].xSpeed = 5;
  s.sprites[1].yspeed = -5;
  SetPixel(s.bufferDC, 101, 51, 0x00FF00);  // last frame's image
  window->maintimer_Timer();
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
    window->maintimer_Timer();
    EXPECT_EQ(s.sprites[1].CelNum, c.expected) << c.celNum << " " << c.spin;
    EXPECT_EQ(Buffer(101, 61), CelColour(c.expected));
  }
}

TEST_F(FrameStepTest, TrailsKeepEveryEarlierCel) {
  s.trailing = -1;
  s.sprites[1].xSpeed = 4;
  window->maintimer_Timer();
  window->maintimer_Timer();
  EXPECT_EQ(Buffer(105, 61), CelColour(1));  // first frame's cel at x 104
  EXPECT_EQ(Buffer(109, 61), CelColour(2));
  s.trailing = 0;
  window->maintimer_Timer();
  EXPECT_EQ(Buffer(109, 61), BackAt(109, 61));
}

TEST_F(FrameStepTest, LaterSpritesDrawOverEarlierOnesAndOnlyThoseInPlayMove) {
  s.quantity = 3;
  s.sprites[2].CelNum = 2;  // same place, a different cel
  for (size_t n = 4; n <= 8; ++n) {
    s.sprites[n] = Still(150, 90);
    s.sprites[n].xSpeed = 3;
  }
  window->maintimer_Timer();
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
  window->maintimer_Timer();
  EXPECT_EQ(s.sprites[1].XCoord, 100);
  EXPECT_EQ(Buffer(101, 61), BackAt(101, 61));
}

TEST_F(FrameStepTest, MessageBoxIsBlackenedEveryFrameOnlyWhenTheMessageIsOn) {
  window->screenlabel.SetLeft(2);
  window->screenlabel.SetTop(100);
  window->maintimer_Timer();
  EXPECT_EQ(Buffer(5, 105), BackAt(5, 105));
  s.message = -1;
  window->maintimer_Timer();
  EXPECT_EQ(Buffer(5, 105), 0u);
  EXPECT_EQ(Buffer(5, 99), BackAt(5, 99));
}

TEST_F(FrameStepTest, WindowImageEqualsTheBufferAfterEveryFrame) {
  s.quantity = 3;
  const int16_t speeds[3][2] = {{3, 2}, {-2, 3}, {4, -1}};
  const int32_t places[3][2] = {{30, 30}, {120, 70}, {150, 40}};
  for (size_t n = 1; n <= 3; ++n) {
    s.sprites[n] = Still(places[n - 1][0], places[n - 1][1]);
    s.sprites[n].xSpeed = speeds[n - 1][0];
    s.sprites[n].yspeed = speeds[n - 1][1];
  }
  platform::HDC image = window->hDC();
  for (int tick = 0; tick < 40; ++tick) {
    window->maintimer_Timer();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(GetPixel(image, x, y), Buffer(x, y)) << "tick " << tick << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vx

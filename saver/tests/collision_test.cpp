#include <gtest/gtest.h>

#include "platform/testing/null_test_platform.h"
#include "saver/scene.h"

namespace vx {
namespace {

// A sprite as the collision logic sees it.
sprite Box(int32_t x, int32_t y, int16_t xSpeed, int16_t ySpeed, int32_t width = 100,
           int32_t height = 100) {
  sprite s;
  s.XCoord = x;
  s.YCoord = y;
  s.CelWidth = width;
  s.CelHeight = height;
  s.xSpeed = xSpeed;
  s.yspeed = ySpeed;
  s.spindirect = 1;
  s.Active = -1;
  return s;
}

class CollisionTest : public ::testing::Test {
 protected:
  CollisionTest() : s(platform, Settings(), 800, 600) { s.settings.quantity = 1; }
  void Step(int16_t index) {
    s.loopIndex = index;
    s.check4collision();
  }
  sprite& At(size_t n) { return s.sprites[n]; }

  vx::testing::NullTestPlatform platform;
  Scene s;
};

TEST_F(CollisionTest, MarginsLookOneMoveAheadAcrossAndTwoDown) {
  struct Case {
    const char* name;
    sprite before;
    int32_t x, y;
    int16_t xSpeed, ySpeed;
  } cases[] = {
      {"right edge exactly reached", Box(675, 300, 5, 0), 680, 300, 5, 0},
      {"right margin turns", Box(676, 300, 5, 0), 671, 300, -5, 0},
      {"left edge exactly reached", Box(25, 300, -5, 0), 20, 300, -5, 0},
      {"left margin turns", Box(24, 300, -5, 0), 29, 300, 5, 0},
      {"bottom looks two moves ahead", Box(300, 492, 0, 4, 100, 80), 300, 496, 0, 4},
      {"bottom margin turns", Box(300, 493, 0, 4, 100, 80), 300, 489, 0, -4},
      {"top kept", Box(300, 28, 0, -4), 300, 24, 0, -4},
      {"top margin turns", Box(300, 27, 0, -4), 300, 31, 0, 4},
      {"inside the margin moving away", Box(5, 300, 5, 0), 10, 300, 5, 0},
      {"no speed never turns", Box(0, 0, 0, 0), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    At(1) = c.before;
    Step(1);
    EXPECT_EQ(At(1).XCoord, c.x) << c.name;
    EXPECT_EQ(At(1).YCoord, c.y) << c.name;
    EXPECT_EQ(At(1).xSpeed, c.xSpeed) << c.name;
    EXPECT_EQ(At(1).yspeed, c.ySpeed) << c.name;
  }
}

TEST_F(CollisionTest, OnlyHorizontalTurnsReverseTheSpinAndOnlyWhenNotSynchronized) {
  At(1) = Box(676, 27, 5, -4);
  Step(1);
  EXPECT_EQ(At(1).spindirect, -1);
  At(1) = Box(300, 27, 0, -4);
  Step(1);
  EXPECT_EQ(At(1).spindirect, 1);
  s.settings.synchronize = -1;
  At(1) = Box(676, 300, 5, 0);
  Step(1);
  EXPECT_EQ(At(1).xSpeed, -5);
  EXPECT_EQ(At(1).spindirect, 1);
}

TEST_F(CollisionTest, AHitNeedsThePredictedCentresCloserThanTheSizesSay) {
  s.screenWidth = 2000;
  s.settings.quantity = 2;
  struct Case {
    const char* name;
    sprite moving, still;
    int32_t x;
    int16_t xSpeed;
  } cases[] = {
      // Predicted centres 353 and 456 are 103 apart: not less than 100 + 3.
      {"touching is no hit", Box(300, 200, 3, 0), Box(406, 200, 0, 0), 303, 3},
      {"one pixel closer is", Box(300, 200, 3, 0), Box(405, 200, 0, 0), 297, -3},
      // 142.5 -> 142 and 221.5 -> 222 are 80 apart: no hit (75 + 5 = 80).
      // Rounding halves up or down instead would make them 79 apart, a hit.
      {"halves round to even: no hit", Box(100, 200, 5, 0, 75, 61), Box(184, 200, 0, 0, 75, 61),
       105, 5},
      // 143.5 -> 144 against 222: 78 apart, a hit.
      {"halves round to even: a hit", Box(101, 200, 5, 0, 75, 61), Box(184, 200, 0, 0, 75, 61),
       96, -5},
  };
  for (const Case& c : cases) {
    At(1) = c.moving;
    At(2) = c.still;
    Step(1);
    EXPECT_EQ(At(1).xSpeed, c.xSpeed) << c.name;
    EXPECT_EQ(At(1).XCoord, c.x) << c.name;
  }
}

TEST_F(CollisionTest, BounceAxisComesFromTheGapsBetweenCorners) {
  s.settings.quantity = 2;
  // Head-on: horizontal gap 4, vertical gap -100: the horizontal bounce.
  At(1) = Box(300, 200, 5, 0);
  At(2) = Box(404, 200, -5, 0);
  Step(1);
  EXPECT_EQ(At(1).xSpeed, -5);
  EXPECT_EQ(At(2).xSpeed, 5);
  EXPECT_EQ(At(1).spindirect, -1);
  EXPECT_EQ(At(2).spindirect, -1);
  EXPECT_EQ(At(1).XCoord, 295);
  EXPECT_EQ(At(2).XCoord, 404);  // the partner moves in its own call

  // One above the other: horizontal gap -100 is less than vertical gap 2.
  At(1) = Box(300, 100, 0, 5);
  At(2) = Box(300, 202, 0, -5);
  Step(1);
  EXPECT_EQ(At(1).yspeed, -5);
  EXPECT_EQ(At(2).yspeed, 5);
  EXPECT_EQ(At(1).spindirect, 1);

  // Sprites of different sizes: the gap subtracts the width of the one
  // further left, here the partner (75 wide): gaps 5 and -80, a horizontal bounce.
  At(1) = Box(380, 200, -5, 0, 120, 90);
  At(2) = Box(300, 210, 0, 0, 75, 61);
  Step(1);
  EXPECT_EQ(At(1).xSpeed, 5);
}

TEST_F(CollisionTest, EqualGapsBounceHorizontallyAndEqualCornersMakeThePartnerFirst) {
  s.settings.quantity = 2;
  At(1) = Box(300, 300, 2, 2);
  At(2) = Box(300, 300, 0, 0);  // gaps -100 and -100
  Step(1);
  EXPECT_EQ(At(1).xSpeed, -2);
  EXPECT_EQ(At(1).yspeed, 2);
}

TEST_F(CollisionTest, TwoBouncesOnOneAxisCancelForTheSteppedSprite) {
  s.settings.quantity = 3;
  At(1) = Box(300, 200, 5, 0);
  At(2) = Box(404, 200, -5, 0);
  At(3) = Box(250, 200, 5, 0);  // overlapping on the left, also hit
  Step(1);
  EXPECT_EQ(At(1).xSpeed, 5);  // negated twice
  EXPECT_EQ(At(2).xSpeed, 5);
  EXPECT_EQ(At(3).xSpeed, -5);
  // A pair is tested only in the lower sprite's call.
  At(2) = Box(404, 200, -5, 0);
  At(1) = Box(300, 200, 5, 0);
  s.settings.quantity = 2;
  Step(2);
  EXPECT_EQ(At(1).xSpeed, 5);
  EXPECT_EQ(At(2).XCoord, 399);
}

TEST_F(CollisionTest, EveryFifthCallPushesAStuckSpriteAndItsPartnersApart) {
  s.settings.quantity = 2;
  At(1) = Box(500, 300, 0, 0);
  At(1).pastx = 500;
  At(1).pasty = 300;
  At(2) = Box(700, 100, 4, 6);
  At(2).pastx = 700;
  s.stuckCount = 4;
  Step(1);
  EXPECT_EQ(At(2).XCoord, 704);  // right of the stuck sprite: pushed further right
  EXPECT_EQ(At(2).YCoord, 94);   // above it: pushed further up
  EXPECT_EQ(s.stuckCount, 0);

  // Equal positions: the stuck sprite goes right and down, the partner left and up.
  At(1) = Box(500, 600, 2, 0);
  At(1).pastx = 502;
  At(1).pasty = 600;
  s.screenWidth = s.screenHeight = 2000;
  At(2) = Box(502, 100, 4, 6);
  At(2).pastx = 502;
  s.stuckCount = 4;
  Step(1);
  EXPECT_EQ(At(1).XCoord, 504);
  EXPECT_EQ(At(1).YCoord, 600);
  EXPECT_EQ(At(2).XCoord, 498);
  EXPECT_EQ(At(2).YCoord, 94);
  EXPECT_EQ(At(1).pastx, 504);
}

TEST_F(CollisionTest, WithFiveInPlayOnlyTheFifthIsEverExamined) {
  s.settings.quantity = 5;
  s.screenWidth = s.screenHeight = 4000;
  for (size_t n = 1; n <= 5; ++n) At(n) = Box(static_cast<int32_t>(400 * n), 1000, 1, 0);
  for (int tick = 0; tick < 7; ++tick) {
    for (int16_t n = 1; n <= 5; ++n) Step(n);
  }
  for (size_t n = 1; n <= 4; ++n) EXPECT_EQ(At(n).pastx, 0) << n;
  EXPECT_EQ(At(5).pastx, At(5).XCoord);
  EXPECT_EQ(At(5).pasty, 1000);
}

TEST_F(CollisionTest, CentredSpriteStaysPut) {
  s.settings.quantity = 1;
  At(1) = Box(350, 250, 0, 0);
  for (int i = 0; i < 12; ++i) Step(1);
  EXPECT_EQ(At(1).XCoord, 350);
  EXPECT_EQ(At(1).YCoord, 250);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(CollisionTest, OverflowReportsAndKeepsWhatWasWritten) {
  At(1) = Box(676, 300, 5, -32768);  // the horizontal turn happens, the vertical look overflows
  Step(1);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error In Collision Detection.");
  EXPECT_EQ(At(1).xSpeed, -5);
  EXPECT_EQ(At(1).XCoord, 676);  // no move
  EXPECT_EQ(s.stuckCount, 0);  // not counted
}

}  // namespace
}  // namespace vx

/*
 * Checks how a Scene places and moves its eight sprites, how it treats settings out of range, and
 * what its two surfaces hold after set-up. The fixture tests change settings or the screen size,
 * rebuild the scene through SetUp, and compare sprite slots 1 to 8 with literal rows or with
 * kImageTypes. The later tests build scenes of their own, load pictures, draw frames and compare
 * surfaces pixel by pixel.
 */
#include "saver/scene.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/drawing/surface.h"
#include "platform/testing/null_test_platform.h"

namespace vx {
namespace {

using Row = std::array<int, 8>;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    settings.speed = 70;
    settings.quantity = 5;
    settings.background = 3;
  }
  // Builds a new scene from the current settings, width and height, so a test changes those first
  // and calls this after. Having parameters, it hides the framework's own SetUp instead of
  // overriding it, so the framework does not call it.
  void SetUp(int16_t picchoice, bool synchronized = false) {
    settings.picchoice = picchoice;
    settings.synchronize = synchronized ? -1 : 0;
    // The assignment below destroys the old scene, so surfaces a test has put into it are taken
    // out first and handed on before SceneSetUp runs.
    Surface back = std::move(scene->surfaces.backDC);
    Surface buffer = std::move(scene->surfaces.bufferDC);
    scene = std::make_unique<Scene>(platform, settings, width, height);
    scene->surfaces.backDC = std::move(back);
    scene->surfaces.bufferDC = std::move(buffer);
    scene->SceneSetUp();
  }
  // Takes a pointer to a sprite member and collects it from slots 1 to 8; slot n lands at index n
  // - 1.
  template <typename Field>
  Row Each(Field field) {
    Row row{};
    for (size_t n = 1; n <= 8; ++n) row[n - 1] = scene->sprites[n].*field;
    return row;
  }
  sprite& At(size_t n) { return scene->sprites[n]; }

  // Members are initialised in this order and scene's initialiser needs the four above it, so it
  // must stay last. That also destroys it before the platform it was given.
  vx::testing::NullTestPlatform platform;
  Settings settings;
  int32_t width = 800, height = 600;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>(platform, settings, width, height);
};

TEST_F(SceneTest, OneTypeForAllAlternatesDirectionsFromTheChosenRow) {
  // For choice 3 the sign flips from slot to slot except between slots 3 and 4, where 5, 5
  // repeats; choice 1 repeats between slots 1 and 2, and choice 4 has no repeat. Spin follows the
  // same pattern.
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
      EXPECT_EQ(At(n).CelStartX, type.CelStartX);
      EXPECT_EQ(At(n).CelWidth, type.CelWidth);
      // Quantity is 5 here, yet all eight slots are expected to be active.
      EXPECT_EQ(At(n).Active, -1);
      EXPECT_GE(At(n).CelNum, 1);
      EXPECT_LE(At(n).CelNum, type.CelCount);
    }
  }
  SetUp(1);
  EXPECT_EQ(Each(&sprite::yspeed), (Row{-5, -5, -5, 5, 5, -5, -5, 5}));
}

TEST_F(SceneTest, StartCelsAreDrawnFromTheSeededGenerator) {
  // The seed is set right before each SetUp, because a draw in between would shift the start cels.
  platform.Randomness().Seed(7);
  SetUp(1);
  Row first = Each(&sprite::CelNum);
  platform.Randomness().Seed(7);
  SetUp(1);
  EXPECT_EQ(Each(&sprite::CelNum), first);
  // Two equal runs would also come from a fixed cel, so the eight values must not all be the same.
  EXPECT_NE(first, (Row{first[0], first[0], first[0], first[0], first[0], first[0], first[0],
                        first[0]}));
}

TEST_F(SceneTest, SynchronizedSpritesTurnInStep) {
  SetUp(2, true);
  EXPECT_EQ(Each(&sprite::xSpeed), (Row{5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(Each(&sprite::spindirect), (Row{-1, -1, -1, -1, -1, -1, -1, -1}));
  // Row{} is eight zeros: sprites in step start at cel 0, not at a drawn cel from 1 up.
  EXPECT_EQ(Each(&sprite::CelNum), (Row{}));
}

TEST_F(SceneTest, SelectAllShowsEveryTypeWithItsOwnRow) {
  SetUp(9);
  EXPECT_EQ(scene->settings.quantity, 8);
  for (size_t n = 1; n <= 8; ++n) {
    const ImageType& type = kImageTypes[n - 1];
    EXPECT_EQ(At(n).CelStartY, type.CelStartY) << n;
    EXPECT_EQ(At(n).xSpeed, type.xSpeed) << n;
    EXPECT_EQ(At(n).spindirect, type.spindirect) << n;
    EXPECT_EQ(At(n).CelNum, 0) << n;
  }
}

TEST_F(SceneTest, StartPlacesOnTwoRows) {
  SetUp(1);
  // Columns stand 800 / 4 = 200 apart and rows 600 / 2 = 300 apart, with 25 added to both. Slots 5
  // to 8 use the columns of slots 1 to 4 with the two rows swapped.
  EXPECT_EQ(Each(&sprite::XCoord), (Row{25, 225, 425, 625, 25, 225, 425, 625}));
  EXPECT_EQ(Each(&sprite::YCoord), (Row{25, 325, 25, 325, 325, 25, 325, 25}));
  // These sizes produce halves: 1366 / 4 + 25 = 366.5 and 767 / 2 + 25 = 408.5.
  width = 1366;
  height = 767;
  SetUp(1);
  EXPECT_EQ(At(2).XCoord, 366);  // 366.5 rounds to even
  EXPECT_EQ(At(2).YCoord, 408);  // 408.5 rounds to even
  EXPECT_EQ(At(4).XCoord, 1050);  // 1024.5 + 25
}

TEST_F(SceneTest, CentredModeStandsOneImageStillInTheMiddle) {
  settings.centered = -1;
  settings.quantity = 1;
  SetUp(8);
  // The image is 223 wide, and (800 - 223) / 2 = 288.5 goes to the even 288.
  EXPECT_EQ(At(1).XCoord, 288);
  EXPECT_EQ(At(1).YCoord, 238);
  EXPECT_EQ(At(1).CelStartX, 1333);
  EXPECT_EQ(At(1).CelWidth, 223);
  EXPECT_EQ(At(1).CelCount, 3);
  EXPECT_EQ(At(1).xSpeed, 0);
  EXPECT_EQ(At(1).yspeed, 0);
  SetUp(1);
  EXPECT_EQ(At(1).XCoord, 350);
  EXPECT_EQ(At(1).YCoord, 250);
}

TEST(MessagePlace, CentredAtTheBottomWithAnExactHalfGoingToTheEvenNeighbour) {
  // The left edge is (screenWidth - labelWidth) / 2, and the halves go down in some rows and up in
  // others. Plain truncation would fail the second row, and rounding halves up would fail the
  // first.
  struct Case {
    int screenWidth, labelWidth, left;
  } cases[] = {
      {1024, 99, 462},   // 462.5
      {1024, 97, 464},   // 463.5
      {800, 101, 350},   // 349.5
      {800, 103, 348},   // 348.5
      {1024, 100, 462},  // no half at all
  };
  vx::testing::NullTestPlatform backend;
  for (const Case& c : cases) {
    Scene scene(backend, Settings(), c.screenWidth, 768);
    scene.PlaceMessage(Surface::Blank(c.labelWidth, 19));
    EXPECT_EQ(scene.screenlabelBox, (platform::Rect{c.left, 768 - 19 - 10, c.labelWidth, 19}))
        << c.labelWidth << " pixels on " << c.screenWidth;
  }
}

TEST_F(SceneTest, BackgroundIsCopiedToTheBufferUnlessSolidBlack) {
  scene->surfaces.backDC = Surface::Blank(800, 600);
  scene->surfaces.bufferDC = Surface::Blank(800, 600);
  scene->surfaces.backDC.SetPixel(10, 10, 0x123456);
  settings.background = 0;
  SetUp(1);
  EXPECT_EQ(scene->surfaces.bufferDC.Pixel(10, 10), 0x123456u);
  // From then on the buffer records what changes, starting with all of it.
  EXPECT_EQ(scene->surfaces.bufferDC.TakeDamage(),
            (std::vector<platform::Rect>{{0, 0, 800, 600}}));

  // The buffer gets a colour unlike the background's, so a copy made in spite of choice 3 would
  // overwrite it and show.
  scene->surfaces.bufferDC.SetPixel(10, 10, 0x0000FF);
  settings.background = 3;
  SetUp(1);
  EXPECT_EQ(scene->surfaces.bufferDC.Pixel(10, 10), 0x0000FFu);
  EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(SceneTest, HandEditedValuesOutOfRangeAreBroughtIntoRange) {
  settings.quantity = 12;
  // Choices 0 and -4 both lie below the table and fall back to its first type, while quantity 12
  // is cut to the eight slots.
  SetUp(0);
  EXPECT_EQ(scene->settings.quantity, 8);
  EXPECT_EQ(At(1).CelStartX, kImageTypes[0].CelStartX);
  EXPECT_EQ(At(8).Active, -1);
  settings.quantity = 3;
  SetUp(-4);
  EXPECT_EQ(At(2).CelCount, kImageTypes[0].CelCount);
}

// A speed of 0 or less would stop the frames for good, and one far above the
// slowest freezes the screen as well; a quantity below 1 shows nothing.
TEST_F(SceneTest, SpeedsAndQuantitiesThatWouldFreezeOrEmptyTheRunTakeUsableValues) {
  // Each row varies one of the two values and leaves the other at its default, 70 or 5, so a
  // failure points at one rule.
  struct Case {
    const char* name;
    int16_t speed, quantity;
    int16_t wantSpeed, wantQuantity;
  } cases[] = {
      {"speed 0 takes the default", 0, 5, 70, 5},
      {"negative speed takes the default", -3, 5, 70, 5},
      {"speed above the slowest becomes the slowest", 9999, 5, 140, 5},
      {"speed in range stays", 1, 5, 1, 5},
      {"slowest stays", 140, 5, 140, 5},
      {"quantity 0 takes the default", 70, 0, 70, 5},
      {"negative quantity takes the default", 70, -2, 70, 5},
      {"quantity in range stays", 70, 1, 70, 1},
  };
  for (const Case& c : cases) {
    settings.speed = c.speed;
    settings.quantity = c.quantity;
    SetUp(1);
    EXPECT_EQ(scene->settings.speed, c.wantSpeed) << c.name;
    EXPECT_EQ(scene->settings.quantity, c.wantQuantity) << c.name;
  }
}

// Where a surface first differs from another, or nothing when they are the
// same size and hold the same pixels.
std::optional<std::string> FirstDifference(const Surface& got, const Surface& want) {
  // Sizes are compared first, so the loops below never read outside the wanted surface.
  if (got.Width() != want.Width() || got.Height() != want.Height()) {
    return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + ", want " +
           std::to_string(want.Width()) + "x" + std::to_string(want.Height());
  }
  for (int y = 0; y < got.Height(); ++y) {
    for (int x = 0; x < got.Width(); ++x) {
      if (got.Pixel(x, y) != want.Pixel(x, y)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return std::nullopt;
}

// A scene set up again after a monitor change or a resized framework window
// starts from the pictures a fresh start reads, never from what the scene
// before it drew: frozen sprites and messages would otherwise stay on a
// centred or black background for the rest of the run.
TEST(RebuiltScene, StartsFromThePicturesAFreshStartReads) {
  struct Background {
    int16_t choice, width, height, layout;
  } backgrounds[] = {{0, 141, 124, 1}, {1, 216, 319, 2}, {2, 225, 225, 1}, {3, 0, 0, 3}};
  struct Size {
    int32_t width, height;
  } sizes[] = {{640, 480}, {1280, 1024}};
  for (const Background& b : backgrounds) {
    vx::testing::NullTestPlatform backend;
    backend.dataDirectory = VEXLAR_TEST_DATA_DIR;
    Settings settings;
    settings.picchoice = 9;
    settings.quantity = 8;
    settings.trailing = -1;  // trails leave the most behind
    settings.speed = 70;
    settings.message = -1;
    settings.background = b.choice;
    settings.backWidth = b.width;
    settings.backHeight = b.height;
    settings.backLayout = b.layout;
    Scene first(backend, settings, 800, 600);
    first.LoadPics();
    first.PlaceMessage(Surface::Blank(120, 19));
    first.SceneSetUp();
    // Fifty frames give the first scene drawn content that a rebuild by plain copying would carry
    // over.
    for (int frame = 0; frame < 50; ++frame) first.DrawFrame();
    ASSERT_TRUE(backend.boxes.empty());

    for (const Size& size : sizes) {
      Scene rebuilt(backend, settings, size.width, size.height);
      // One scene takes its pictures by way of the used scene, the other loads them itself;
      // neither is set up or drawn before the comparison.
      rebuilt.LoadPicsLike(first);
      Scene fresh(backend, settings, size.width, size.height);
      fresh.LoadPics();
      const std::string which = "background " + std::to_string(b.choice) + " at " +
                                std::to_string(size.width) + "x" + std::to_string(size.height);
      // Two empty surfaces would count as equal, so the reference must hold something first.
      ASSERT_FALSE(fresh.surfaces.backDC.Empty()) << which;
      EXPECT_EQ(FirstDifference(rebuilt.surfaces.backDC, fresh.surfaces.backDC), std::nullopt)
          << "backDC, " << which;
      EXPECT_EQ(FirstDifference(rebuilt.surfaces.bufferDC, fresh.surfaces.bufferDC), std::nullopt)
          << "bufferDC, " << which;
    }
  }
}

// Two scenes of different sizes in one process, stepped in turn, each end up
// exactly as the same scene run alone: nothing of one leaks into the other.
TEST(TwoScenes, SideBySideEachMatchesItsSceneRunAlone) {
  struct Run {
    std::unique_ptr<Scene> scene;
  };
  // The seed goes in after loading and before set-up, so values drawn in set-up depend on the seed
  // and not on what ran before.
  auto make = [](platform::Platform& p, int32_t w, int32_t h, uint64_t seed) {
    Settings settings;
    settings.picchoice = 9;
    settings.quantity = 8;
    settings.background = 0;
    settings.backWidth = 141;
    settings.backHeight = 124;
    settings.backLayout = 1;
    settings.speed = 70;
    auto scene = std::make_unique<Scene>(p, settings, w, h);
    scene->LoadPics();
    p.Randomness().Seed(seed);
    scene->SceneSetUp();
    return scene;
  };
  // Sizes must agree before the pixels are compared, since std::equal reads as many values from y
  // as x holds.
  auto sameAs = [](const Scene& a, const Scene& b) {
    const Surface& x = a.surfaces.bufferDC;
    const Surface& y = b.surfaces.bufferDC;
    if (x.Width() != y.Width() || x.Height() != y.Height()) return false;
    for (size_t n = 1; n <= 8; ++n) {
      if (a.sprites[n].XCoord != b.sprites[n].XCoord || a.sprites[n].YCoord != b.sprites[n].YCoord ||
          a.sprites[n].CelNum != b.sprites[n].CelNum) {
        return false;
      }
    }
    return std::equal(x.Bits(), x.Bits() + size_t(x.Width()) * x.Height(), y.Bits());
  };
  constexpr int kFrames = 300;
  platform::NullPlatform alone1, alone2, both;
  for (platform::NullPlatform* p : {&alone1, &alone2, &both}) p->dataDirectory = VEXLAR_TEST_DATA_DIR;
  auto small = make(alone1, 640, 480, 7);
  auto large = make(alone2, 1024, 700, 9);
  for (int i = 0; i < kFrames; ++i) small->DrawFrame();
  for (int i = 0; i < kFrames; ++i) large->DrawFrame();

  auto first = make(both, 640, 480, 7);
  // Making the second scene reseeds the shared generator with 9 before the first has drawn a
  // frame. The first must still match the run seeded with 7 alone, so its frames must not depend
  // on that generator.
  auto second = make(both, 1024, 700, 9);
  for (int i = 0; i < kFrames; ++i) {
    first->DrawFrame();
    second->DrawFrame();
  }
  // sameAs accepts two empty buffers, so content is checked first.
  ASSERT_FALSE(small->surfaces.bufferDC.Empty());
  EXPECT_TRUE(sameAs(*first, *small));
  EXPECT_TRUE(sameAs(*second, *large));
  EXPECT_TRUE(both.boxes.empty());
  // The run did move: the sprites are no longer where they started.
  EXPECT_NE(first->sprites[1].XCoord, 25);
}

}  // namespace
}  // namespace vx

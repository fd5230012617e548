#include "platform/wayland/box_surface.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

// The box's picture: whole surface units at every scale, the OK button
// inside it and below the text, the text's lines each taking room.
TEST(BoxSurface, TheBoxHoldsItsTextAndButtonAtEveryScale) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"one line", "Failure In Creating Tiled Background DC"},
      {"two lines", "Error Centering Form.\rPlease report to support@vexlar.example for a fix."},
      {"empty", ""},
      {"a line far wider than the least box", std::string(120, 'W')},
  };
  for (const Case& c : cases) {
    const BoxSurface::Drawn one = BoxSurface::Draw(c.text, "Vexlar", 1);
    const BoxSurface::Drawn two = BoxSurface::Draw(c.text, "Vexlar", 2);
    ASSERT_FALSE(one.picture.Empty()) << c.name;
    ASSERT_FALSE(two.picture.Empty()) << c.name;
    EXPECT_EQ(two.picture.Width() % 2, 0) << c.name;
    EXPECT_EQ(two.picture.Height() % 2, 0) << c.name;
    for (const BoxSurface::Drawn* drawn : {&one, &two}) {
      const Rect inside = Intersect(drawn->button, drawn->picture.Bounds());
      EXPECT_EQ(inside, drawn->button) << c.name;
      // The button's frame is drawn where the button is.
      EXPECT_NE(drawn->picture.Pixel(drawn->button.x, drawn->button.y), 0xEFEFEFu) << c.name;
    }
    // Twice the scale, about twice the size: the fonts are drawn at their
    // own size, not magnified.
    EXPECT_NEAR(two.picture.Width(), 2 * one.picture.Width(), 8) << c.name;
    EXPECT_NEAR(two.picture.Height(), 2 * one.picture.Height(), 8) << c.name;
  }
  const BoxSurface::Drawn oneLine = BoxSurface::Draw("A", "Vexlar", 1);
  const BoxSurface::Drawn twoLines = BoxSurface::Draw("A\rB", "Vexlar", 1);
  EXPECT_GT(twoLines.picture.Height(), oneLine.picture.Height());
  EXPECT_GT(BoxSurface::Draw(std::string(120, 'W'), "Vexlar", 1).picture.Width(),
            oneLine.picture.Width());
}

}  // namespace
}  // namespace vx::platform

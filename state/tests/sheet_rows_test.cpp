// The rows of the sheets a run draws from: the chosen type's strip, the
// large form with it in centred mode, every row for every type.
#include <gtest/gtest.h>

#include <optional>

#include "state/sprite.h"

namespace vx {
namespace {

TEST(SheetRowsShown, TheChosenStripAndInCentredModeTheLargeForm) {
  struct Case {
    int16_t picchoice, centered;
    std::optional<SheetRows> rows;
  } cases[] = {
      {1, 0, SheetRows{1, 101}},   // the leaf's strip
      {0, 0, SheetRows{1, 101}},   // a choice below 1 shows type 1
      {3, -1, SheetRows{183, 271}},
      {8, 0, SheetRows{102, 149}},  // type 8 moving: its small strip only
      {8, -1, SheetRows{102, 394}},  // centred: the large form below it too
      {9, 0, std::nullopt},          // every type
  };
  for (const Case& c : cases) {
    const std::optional<SheetRows> rows = SheetRowsShown(c.picchoice, c.centered);
    ASSERT_EQ(rows.has_value(), c.rows.has_value()) << c.picchoice;
    if (!rows) continue;
    EXPECT_EQ(rows->top, c.rows->top) << c.picchoice;
    EXPECT_EQ(rows->bottom, c.rows->bottom) << c.picchoice;
  }
}

}  // namespace
}  // namespace vx

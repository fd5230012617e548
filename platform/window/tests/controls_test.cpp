// The dialog controls on a bare window: reactions run once, whether the user
// or the code makes the change, and refused values leave a control as it was.
#include "platform/window/controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/window/forms.h"
#include "platform/testing/ui_driver.h"
#include "platform/testing/dialog_test_platform.h"

namespace vx {
namespace {

using platform::Rect;
using vx::testing::Click;

class Blank : public platform::Form {
 public:
  explicit Blank(platform::Platform& platform) : Form(platform, platform::FormKind::kDialog) {
    SetClientSize(300, 200);
  }
};

// Each test starts with the window on screen and its first events handled, so a control it adds is
// shown at once and can be clicked.
class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest() {
    window.Show();
    vx::testing::ProcessEvents(backend);
  }
  // Made ahead of the window the fixture holds, and gone after it.
  vx::testing::DialogTestPlatform backend;
  Blank window{backend};
  platform::Frame frame{window, "Group", {0, 0, 300, 100}};
};

TEST_F(ControlsTest, ClicksAndChangesFromCodeReactOnce) {
  platform::OptionButton first(frame, "First", {8, 16, 97, 17});
  platform::OptionButton second(frame, "Second", {8, 40, 97, 17});
  platform::CheckBox box(window, "Box", {8, 110, 97, 17});
  platform::ComboBox list(window, {120, 110, 60, 21});
  list.AddItem("a");
  list.AddItem("b");
  int firstClicks = 0, secondClicks = 0, boxClicks = 0, listClicks = 0;
  first.OnClick([&] { ++firstClicks; });
  second.OnClick([&] { ++secondClicks; });
  box.OnClick([&] { ++boxClicks; });
  list.OnClick([&] { ++listClicks; });

  Click(first);
  EXPECT_EQ(firstClicks, 1);
  Click(first);  // already selected: no change, no reaction
  EXPECT_EQ(firstClicks, 1);
  EXPECT_TRUE(first.Value());
  // Selecting from code runs the reaction too, and choosing the second button clears the first
  // because both sit in the same frame.
  second.SetValue(true);
  EXPECT_EQ(secondClicks, 1);
  EXPECT_FALSE(first.Value());
  second.SetValue(false);  // code may clear a group
  EXPECT_FALSE(second.Value());
  EXPECT_EQ(secondClicks, 1);

  // The click ticks the box (reaction 1), the first SetValue(false) clears it (reaction 2), and
  // the second finds it clear already and runs nothing.
  Click(box);
  box.SetValue(false);
  box.SetValue(false);
  EXPECT_EQ(boxClicks, 2);
  EXPECT_FALSE(box.Value());

  // Only the first call changes the choice, from -1 to 1, so the reaction runs once.
  list.SetListIndex(1);
  list.SetListIndex(1);
  EXPECT_EQ(listClicks, 1);
  EXPECT_EQ(list.Text(), "b");
}

TEST_F(ControlsTest, AListStartsWithNoChoiceAndRefusesEntriesItDoesNotHave) {
  platform::ComboBox list(window, {8, 110, 60, 21});
  for (const char* entry : {"1", "2", "3"}) list.AddItem(entry);
  // Adding entries must not choose one: the index stays -1 until the user or the code picks.
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.Text(), "");
  list.SetListIndex(2);
  // Three entries allow -1 to 2, so 3 and -2 lie just outside each end. After both refusals index
  // 2 is still chosen, whose text is "3".
  EXPECT_THROW(list.SetListIndex(3), std::out_of_range);
  EXPECT_THROW(list.SetListIndex(-2), std::out_of_range);
  EXPECT_EQ(list.Text(), "3");
  list.SetListIndex(-1);
  EXPECT_EQ(list.Text(), "");
}

TEST_F(ControlsTest, AScrollBarRefusesValuesOutsideItsRangeAndMovesRightWithTheKey) {
  platform::HScrollBar bar(window, {8, 110, 161, 17});
  bar.SetRange(0, 140);
  bar.SetValue(5);
  // -1 and 141 are the nearest values outside 0 to 140; the earlier 5 must survive both.
  EXPECT_THROW(bar.SetValue(-1), std::out_of_range);
  EXPECT_THROW(bar.SetValue(141), std::out_of_range);
  EXPECT_EQ(bar.Value(), 5);
  // The keys reach the bar only while it has the focus. One small step takes 5 to 6, and End goes
  // to the maximum, 140.
  bar.SetFocus();
  vx::testing::PressKey(window, vx::testing::Key::kRight);
  EXPECT_EQ(bar.Value(), 6);
  vx::testing::PressKey(window, vx::testing::Key::kEnd);
  EXPECT_EQ(bar.Value(), 140);
}

TEST_F(ControlsTest, ATextBoxHasNoLengthLimit) {
  platform::TextBox text(window, {8, 110, 200, 19});
  // Longer than the 32767 characters a QLineEdit takes by default, so a limit left in place would
  // cut it.
  const std::string long_text(100000, 'x');
  text.SetText(long_text);
  EXPECT_EQ(text.Text(), long_text);
}

TEST_F(ControlsTest, DisabledOrHiddenControlsIgnoreClicksAndKeepTheirOwnSettings) {
  platform::CheckBox box(frame, "Box", {8, 16, 97, 17});
  box.SetEnabled(false);
  Click(box);
  EXPECT_FALSE(box.Value());
  // With the window hidden, Enabled and Visible still give the control's own settings, while a
  // click on it is refused by the test driver.
  window.Hide();
  EXPECT_FALSE(box.Enabled());
  EXPECT_TRUE(box.Visible());
  EXPECT_THROW(Click(box), std::logic_error);
}

TEST_F(ControlsTest, PicturesThatCannotBeReadAreEmpty) {
  const std::filesystem::path dir = backend.folders.dataDir();
  vx::testing::WriteSolidPng((dir / "red.png").string(), 4, 3, 0xFF0000);
  const platform::Picture red = platform::Picture::Load(backend, (dir / "red.png").string());
  EXPECT_EQ(red.Width(), 4);
  // (3, 2) is the last pixel of a 4 by 3 picture, and the colour comes back without an alpha byte.
  EXPECT_EQ(red.Pixel(3, 2), 0xFF0000u);
  EXPECT_TRUE(platform::Picture::Load(backend, (dir / "none.png").string()).Empty());
  EXPECT_TRUE(platform::Picture::Load(backend, dir.string()).Empty());
  platform::PictureBox box(window, {8, 110, 20, 20});
  box.SetAutoSize(true);
  box.SetPicture(red);
  // A border of 2 on each side gives 4 + 4 = 8 by 3 + 4 = 7, and (2, 2) is the first pixel inside
  // it.
  EXPECT_EQ(box.Geometry(), (Rect{8, 110, 8, 7}));
  EXPECT_EQ(vx::testing::ShownPixel(box, 2, 2), 0xFF0000u);
}

}  // namespace
}  // namespace vx

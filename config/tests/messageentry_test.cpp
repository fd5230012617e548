/*
 * Drives the message dialog with simulated clicks and keys, then compares the dialog, the options
 * window behind it and the settings file. Tests open the options on a known file, reach the dialog
 * through its Change button and leave by Apply, Enter or Cancel. Applying writes the text at once
 * and only hides the dialog, while Cancel unloads it, so the next visit's text depends on how the
 * last one ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/tests/config_fixture.h"

namespace vx {
namespace {

using vx::testing::Click;
using vx::testing::Key;
using vx::testing::PressKey;
using vx::testing::Type;

class MessageEntryTest : public ConfigFixture {
 protected:
  // The options dialog with a message from an earlier run, and "Change"
  // clicked.
  messageentry& OpenMessage() {
    Open("message=1\nmessagetext=Old text\n");
    return Change();
  }
  // Pending events run after the click, before a test touches the dialog. It can be called again
  // once the options are back.
  messageentry& Change() {
    Click(window->change);
    vx::testing::ProcessEvents(backend);
    return *window->messageEntry;
  }
};

TEST_F(MessageEntryTest, ChangeShowsTheMessageDialogInPlaceOfTheOptions) {
  messageentry& m = OpenMessage();
  EXPECT_FALSE(window->Visible());
  EXPECT_TRUE(window->Loaded());
  EXPECT_TRUE(m.Visible());
  EXPECT_EQ(m.Caption(), "Vexlar ScreenSaver Message");
  EXPECT_EQ(m.ClientGeometry().width, 345);
  EXPECT_EQ(m.ClientGeometry().height, 95);
  const platform::Rect outer = m.FrameGeometry();
  const platform::Rect screen = platform::PrimaryScreenGeometry(backend);
  // Positions are whole pixels, so centring may miss by half of one: a width of 345 on a 1024 wide
  // screen puts x at 339 or 340, its centre at 511.5 or 512.5 against 512.
  EXPECT_LE(std::abs(outer.x + outer.width / 2.0 - (screen.x + screen.width / 2.0)), 0.5);
  EXPECT_LE(std::abs(outer.y + outer.height / 2.0 - (screen.y + screen.height / 2.0)), 0.5);
  EXPECT_EQ(m.Text1.Text(), "Old text");
  EXPECT_TRUE(m.Text1.HasFocus());
  // No close box: the window manager cannot put it away.
  vx::testing::CloseWindow(m);
  EXPECT_TRUE(m.Visible());
  EXPECT_EQ(backend.ends, 0);
}

TEST_F(MessageEntryTest, EnterAppliesTheTextExactlyAsTyped) {
  messageentry& m = OpenMessage();
  // Typed text must land after the old text, so the caret has to start at its end.
  Type(m, " <b>and more</b>");
  PressKey(m, Key::kEnter);
  EXPECT_EQ(Written("messagetext"), "Old text <b>and more</b>");
  EXPECT_FALSE(m.Visible());
  EXPECT_TRUE(window->Visible());
  // Only the text is written; the options wait for their own button.
  EXPECT_EQ(backend.folders.ReadSettings(),
            "[Vexlar]\nmessage=1\nmessagetext=Old text <b>and more</b>\n");
  // Hidden, not unloaded: the next visit finds the text as applied.
  EXPECT_EQ(Change().Text1.Text(), "Old text <b>and more</b>");
  EXPECT_EQ(backend.ends, 0);
}

TEST_F(MessageEntryTest, EnterAppliesWhicheverControlHasTheFocus) {
  messageentry& m = OpenMessage();
  m.Cancel.SetFocus();
  PressKey(m, Key::kEnter);
  EXPECT_EQ(Written("messagetext"), "Old text");
  EXPECT_FALSE(m.Visible());
  EXPECT_TRUE(window->Visible());
  // The file held this same text beforehand, so staying loaded is what tells applying from
  // cancelling here.
  EXPECT_TRUE(m.Loaded());
}

TEST_F(MessageEntryTest, CancelStartsTheNextVisitFromTheTextReadAtStart) {
  messageentry& m = OpenMessage();
  m.Text1.SetText("Applied");
  Click(m.Apply);
  EXPECT_EQ(Written("messagetext"), "Applied");
  Change();
  Type(m, " then dropped");
  Click(m.Cancel);
  EXPECT_FALSE(m.Loaded());
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(backend.ends, 0);
  EXPECT_EQ(Written("messagetext"), "Applied");
  // The reloaded dialog takes the text read when the options opened, although the file now holds
  // "Applied".
  EXPECT_EQ(Change().Text1.Text(), "Old text");
}

TEST_F(MessageEntryTest, AnEmptyBoxWritesAnEmptyMessage) {
  messageentry& m = OpenMessage();
  m.Text1.SetText("");
  PressKey(m, Key::kEnter);
  EXPECT_EQ(Written("messagetext"), "");
}

TEST_F(MessageEntryTest, CancellingTheOptionsKeepsAnAppliedMessage) {
  messageentry& m = OpenMessage();
  m.Text1.SetText("Keep me");
  Click(m.Apply);
  // Cancelling here ends the program by exception, after the message has already reached the file.
  EXPECT_THROW(Click(window->cmdCancel), platform::EndOfProgram);
  EXPECT_EQ(backend.folders.ReadSettings(), "[Vexlar]\nmessage=1\nmessagetext=Keep me\n");
}

TEST_F(MessageEntryTest, TheOptionsComeBackAsTheyWereLeft) {
  Open("message=1\nmessagetext=Old text\n");
  Click(window->piccheck(7));
  Click(window->trailcheck);
  messageentry& m = Change();
  Click(m.Apply);
  EXPECT_TRUE(window->piccheck(7).Value());
  EXPECT_TRUE(window->trailcheck.Value());
  EXPECT_TRUE(window->cmdOK.HasFocus());
  ApplyChanges();
  // The blank before the 7 is part of the written value.
  EXPECT_EQ(Written("picchoice"), " 7");
  EXPECT_EQ(Written("trailing"), "1");
  EXPECT_EQ(Written("messagetext"), "Old text");
}

}  // namespace
}  // namespace vx

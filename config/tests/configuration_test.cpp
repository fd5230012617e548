/*
 * Drives the options dialog with simulated clicks and keys, then checks which controls are
 * selected or locked, what the preview shows and the exact text Apply leaves in the settings file.
 * A test calls Open(), which reads the settings into the fixture's s and builds a new window over
 * it, acts on the controls, and often finishes with ApplyChanges(). The end of the program arrives
 * as an EndOfProgram exception, so the test goes on afterwards and can read the file. File and
 * message boxes outlast a window, so loops that depend on a clean start reset them before opening
 * the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "config/tests/config_fixture.h"

namespace vx {
namespace {

using vx::testing::Click;
using vx::testing::Key;
using vx::testing::PressKey;
using vx::testing::ShownPixel;

class ConfigurationTest : public ConfigFixture {
 protected:
  // Every control the user can reach, by name.
  std::map<std::string, platform::Control*> Controls() {
    // Needs an open window. The pointers lead into it and die with the next Open(), so the map is
    // built anew on each call and not kept.
    Configuration& w = *window;
    std::map<std::string, platform::Control*> controls = {
        {"countlabel", &w.countlabel},
        {"countcheck", &w.countcheck},
        {"trailcheck", &w.trailcheck},
        {"synchcheck", &w.synchcheck},
        {"centercheck", &w.centercheck},
        {"messagecheck", &w.messagecheck},
        {"change", &w.change},
        {"speedchk", &w.speedchk},
        {"cmdOK", &w.cmdOK},
        {"cmdCancel", &w.cmdCancel},
    };
    for (int i = 1; i <= 9; ++i) controls["piccheck" + std::to_string(i)] = &w.piccheck(i);
    for (int i = 0; i <= 3; ++i) {
      controls["backcheck" + std::to_string(i)] = &w.backcheck(i);
      controls["musicchk" + std::to_string(i)] = &w.musicchk(i);
    }
    return controls;
  }
  // Returns the whole locked state as one set, so a comparison also fails when a control is locked
  // that the test did not expect. Frames and the speed labels are not in the map and go unchecked.
  std::set<std::string> Disabled() {
    std::set<std::string> disabled;
    for (const auto& [name, control] : Controls()) {
      if (!control->Enabled()) disabled.insert(name);
    }
    return disabled;
  }
  // The thumbnails are solid and 150 by 95, so one pixel well inside them is enough to tell which
  // is shown.
  uint32_t PreviewColour() { return ShownPixel(window->preview, 77, 49); }
  // Returns -1 when no option is selected. A second selected option fails the test but does not
  // stop it, and the later index is returned.
  int Selected(const platform::ControlArray<platform::OptionButton>& options) {
    int selected = -1;
    for (int i : options.Indices()) {
      if (options(i).Value()) {
        EXPECT_EQ(selected, -1) << "two options selected at once";
        selected = i;
      }
    }
    return selected;
  }
};

TEST_F(ConfigurationTest, FirstRunShowsTheDefaultsAndApplyWritesEveryKey) {
  WriteThumbnails();
  Configuration& w = Open();
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Caption(), "Vexlar ScreenSaver Options");
  EXPECT_EQ(Selected(w.piccheck), 1);
  EXPECT_EQ(PreviewColour(), kThumbColour[1]);
  EXPECT_EQ(w.countcheck.Text(), "5");
  EXPECT_EQ(Selected(w.backcheck), 0);
  // The bar runs against the stored speed: 140 - 70 = 70, so only this middle value reads the same
  // both ways.
  EXPECT_EQ(w.speedchk.Value(), 70);
  EXPECT_EQ(Selected(w.musicchk), 0);
  for (const platform::CheckBox* box :
       {&w.trailcheck, &w.synchcheck, &w.centercheck, &w.messagecheck}) {
    EXPECT_FALSE(box->Value());
  }
  EXPECT_EQ(Disabled(), std::set<std::string>{"change"});
  EXPECT_TRUE(backend.boxes.empty());

  ApplyChanges();
  // The keys stand in the order of the steps in cmdOK_Click, and the three option groups carry the
  // blank that WriteChoice puts before the index.
  EXPECT_EQ(backend.folders.ReadSettings(),
            "[Vexlar]\npicchoice= 1\nquantity=5\nsynchronize=0\ntrailing=0\nbackground= 0\n"
            "speed=70\ncentered=0\nmusicchoice= 0\nmessage=0\n");
  EXPECT_EQ(backend.ends, 1);
}

// Nine keys, one save: a save that fails shows its box once, not once per
// key, and the program still ends as after any Apply.
TEST_F(ConfigurationTest, AFailedApplyShowsOneBoxAndEnds) {
  Open();
  // Made only after Open(), so loading still meets an absent file and the failure belongs to the
  // save alone.
  std::filesystem::create_directories(backend.folders.settingsPath());  // cannot be replaced
  ::testing::internal::CaptureStderr();
  ApplyChanges();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(vx::testing::MessageOf(backend.boxes[0]), "Error Saving To INI File.");
  EXPECT_EQ(said, "vexlar: cannot save the settings to " + backend.folders.settingsPath().string() +
                      ": Is a directory\n");
  EXPECT_EQ(backend.ends, 1);
}

TEST_F(ConfigurationTest, TheWindowIsCentredAtItsDesignedSize) {
  Configuration& w = Open();
  const platform::Rect client = w.ClientGeometry();
  EXPECT_EQ(client.width, 417);
  EXPECT_EQ(client.height, 397);
  const platform::Rect outer = w.FrameGeometry();
  const platform::Rect screen = platform::PrimaryScreenGeometry(backend);
  // The frame moves by whole pixels, so half a pixel may remain: 417 wide on a 1024 screen gives
  // 303.5, rounded to 304, and a centre of 512.5 against 512.
  EXPECT_LE(std::abs(outer.x + outer.width / 2.0 - (screen.x + screen.width / 2.0)), 0.5);
  EXPECT_LE(std::abs(outer.y + outer.height / 2.0 - (screen.y + screen.height / 2.0)), 0.5);
}

TEST_F(ConfigurationTest, WhatTheUserChoosesIsWrittenAsShown) {
  Configuration& w = Open();
  Click(w.piccheck(6));
  // List positions count from 0 and the texts from 1, so position 2 is written as 3.
  w.countcheck.SetListIndex(2);
  Click(w.synchcheck);
  Click(w.trailcheck);
  Click(w.backcheck(3));
  Click(w.musicchk(2));
  Click(w.messagecheck);
  // The Right arrow key moves the bar towards "Fast", which stores less.
  w.speedchk.SetFocus();
  PressKey(w, Key::kRight);
  PressKey(w, Key::kRight);
  EXPECT_EQ(w.speedchk.Value(), 72);
  ApplyChanges();
  EXPECT_EQ(backend.folders.ReadSettings(),
            "[Vexlar]\npicchoice= 6\nquantity=3\nsynchronize=1\ntrailing=1\nbackground= 3\n"
            "speed=68\ncentered=0\nmusicchoice= 2\nmessage=1\n");
}

TEST_F(ConfigurationTest, SpeedBarPositionsMapToStoredSpeeds) {
  const struct {
    int position;
    const char* stored;
  } cases[] = {{0, "140"}, {70, "70"}, {139, "1"}, {140, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // Position 140 would give 140 - 140 = 0 and is stored as 1, the same as 139. That is why
    // reopening below shows 139.
    Open().speedchk.SetValue(c.position);
    ApplyChanges();
    EXPECT_EQ(Written("speed"), c.stored);
  }
  // The fastest setting comes back one step short of the right end.
  EXPECT_EQ(Open().speedchk.Value(), 139);
}

// Quantity 9 asks for list position 8 of 0 to 7, leaving the text empty. Speed 200 gives 140 - 200
// = -60 and speed -1 gives 141, both outside the bar, which stays at 0 and so stores 140. Image 12
// raises no error because Form_Load swaps it for 1 before any control sees it.
TEST_F(ConfigurationTest, StoredValuesTheControlsRefuseLeaveTheDesignedState) {
  const struct {
    const char* name;
    const char* settings;
    std::function<void(Settings&)> adjust;
    int errors;
    const char* key;
    const char* written;
  } cases[] = {
      {"quantity 9", "quantity=9\n", nullptr, 1, "quantity", ""},
      // Nothing is written for a group with no choice: the old line stays.
      {"background 5", "background=5\n", nullptr, 1, "background", "5"},
      {"speed 200", "speed=200\n", nullptr, 1, "speed", "140"},
      {"speed below 0", "", [](Settings& s) { s.speed = -1; }, 1, "speed", "140"},
      {"music 7", "musicchoice=7\n", nullptr, 1, "musicchoice", " 0"},
      {"image 12", "picchoice=12\nquantity=5\n", nullptr, 0, "picchoice", " 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that writes no file of its own would read what the previous Apply
    // saved.
    std::filesystem::remove(backend.folders.settingsPath());
    backend.boxes.clear();
    Configuration& w = Open(c.settings, c.adjust);
    EXPECT_EQ(LoadErrors(), c.errors);
    EXPECT_EQ(backend.boxes.size(), static_cast<size_t>(c.errors));
    EXPECT_TRUE(w.Visible());
    ApplyChanges();
    EXPECT_EQ(Written(c.key), c.written);
  }
}

TEST_F(ConfigurationTest, RefusedValuesShowNoChoiceInTheirControls) {
  Configuration& w = Open("quantity=9\nbackground=5\nspeed=200\nmusicchoice=7\n");
  // One box for each refused value, as each step of Form_Load is guarded separately.
  EXPECT_EQ(LoadErrors(), 4);
  EXPECT_EQ(w.countcheck.ListIndex(), -1);
  EXPECT_EQ(Selected(w.backcheck), -1);
  EXPECT_EQ(w.speedchk.Value(), 0);
  // Music falls back to 0 because the constructor selects it beforehand; backgrounds have no such
  // preselection.
  EXPECT_EQ(Selected(w.musicchk), 0);
}

TEST_F(ConfigurationTest, LoadedSettingsLockTheControlsThatDoNotApply) {
  // Form_Load itself locks nothing for choice 9, so this set appears only if selecting the option
  // there runs piccheck_Click. "change" is in these sets because the message is off.
  const std::set<std::string> allImages = {"synchcheck", "countlabel", "countcheck", "centercheck",
                                           "change"};
  const std::set<std::string> centred = {"countcheck", "countlabel", "synchcheck",
                                         "trailcheck", "piccheck9",  "change"};
  std::set<std::string> both = allImages;
  both.insert(centred.begin(), centred.end());
  const struct {
    const char* settings;
    std::set<std::string> disabled;
  } cases[] = {
      {"picchoice= 9\nquantity=5\n", allImages},
      {"centered=1\n", centred},
      {"picchoice= 9\nquantity=5\ncentered=1\n", both},
      {"message=1\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    Open(c.settings);
    EXPECT_EQ(Disabled(), c.disabled);
  }
}

TEST_F(ConfigurationTest, SelectAllLocksTheSingleTypeControlsUntilAnotherImageIsChosen) {
  WriteThumbnails();
  Configuration& w = Open();
  Click(w.piccheck(9));
  EXPECT_EQ(PreviewColour(), kThumbColour[9]);
  EXPECT_EQ(Disabled(), (std::set<std::string>{"synchcheck", "countlabel", "countcheck",
                                               "centercheck", "change"}));
  // Option 9 is no longer selected and centred mode is off, the two conditions under which
  // piccheck_Click unlocks.
  Click(w.piccheck(3));
  EXPECT_EQ(Selected(w.piccheck), 3);
  EXPECT_EQ(PreviewColour(), kThumbColour[3]);
  EXPECT_EQ(Disabled(), std::set<std::string>{"change"});
  // A selected option clicked again stays selected.
  Click(w.piccheck(3));
  EXPECT_TRUE(w.piccheck(3).Value());
}

TEST_F(ConfigurationTest, CentredModeLocksFiveControlsWhateverImageIsChosen) {
  Configuration& w = Open();
  const std::set<std::string> centred = {"countcheck", "countlabel", "synchcheck",
                                         "trailcheck", "piccheck9",  "change"};
  Click(w.centercheck);
  EXPECT_EQ(Disabled(), centred);
  // piccheck_Click must not unlock anything here, since centred mode still holds the locks.
  Click(w.piccheck(4));
  EXPECT_EQ(Disabled(), centred);
  Click(w.centercheck);
  EXPECT_EQ(Disabled(), std::set<std::string>{"change"});
}

TEST_F(ConfigurationTest, TheMessageBoxUnlocksChange) {
  Configuration& w = Open();
  Click(w.messagecheck);
  EXPECT_TRUE(w.change.Enabled());
  Click(w.messagecheck);
  EXPECT_FALSE(w.change.Enabled());
}

// Apply saves what a box shows, whether or not it is enabled, so choices made before centring are
// kept.
TEST_F(ConfigurationTest, LockedBoxesAreWrittenAsTheyShow) {
  Configuration& w = Open("synchronize=1\ntrailing=1\ncentered=1\n");
  ASSERT_FALSE(w.synchcheck.Enabled());
  ASSERT_FALSE(w.trailcheck.Enabled());
  ApplyChanges();
  EXPECT_EQ(Written("synchronize"), "1");
  EXPECT_EQ(Written("trailing"), "1");
  EXPECT_EQ(Written("centered"), "1");
  // The file given has no quantity line, yet 1 is expected, not the 5 of a first run.
  EXPECT_EQ(Written("quantity"), "1");
}

TEST_F(ConfigurationTest, EnterAppliesUnlessTheFocusIsOnAnotherButton) {
  const struct {
    const char* focus;
    bool written;
  } cases[] = {{"trailcheck", true}, {"countcheck", true}, {"cmdOK", true}, {"cmdCancel", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    std::filesystem::remove(backend.folders.settingsPath());
    Open();
    Controls().at(c.focus)->SetFocus();
    EXPECT_THROW(PressKey(*window, Key::kEnter), platform::EndOfProgram);
    // Both buttons end the program, so only the presence of the file shows which one Enter
    // pressed.
    EXPECT_EQ(std::filesystem::exists(backend.folders.settingsPath()), c.written);
  }
}

TEST_F(ConfigurationTest, CancelAndTheCloseBoxEndWithoutWriting) {
  Open();
  EXPECT_THROW(Click(window->cmdCancel), platform::EndOfProgram);
  Open();
  EXPECT_THROW(vx::testing::CloseWindow(*window), platform::EndOfProgram);
  // Each way out must reach Form_Unload exactly once.
  EXPECT_EQ(backend.ends, 2);
  EXPECT_FALSE(std::filesystem::exists(backend.folders.settingsPath()));
}

TEST_F(ConfigurationTest, MissingThumbnailsLeaveThePreviewBlack) {
  Configuration& w = Open("picchoice= 4\nquantity=5\n");
  EXPECT_EQ(Selected(w.piccheck), 4);
  EXPECT_EQ(PreviewColour(), 0x000000u);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(ConfigurationTest, LoadConfigurationShowsTheDialogWithTheSettingsRead) {
  backend.folders.WriteSettings("[Vexlar]\npicchoice= 4\nquantity=5\n");
  // The dialog keeps a reference to s, which the fixture declares before the window and so
  // destroys after it.
  GetData(backend, s);
  LoadConfiguration(window, backend, s);
  Configuration& w = *window;
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Caption(), "Vexlar ScreenSaver Options");
  EXPECT_EQ(Selected(w.piccheck), 4);
  EXPECT_TRUE(backend.boxes.empty());
  w.Hide();
}

}  // namespace
}  // namespace vx

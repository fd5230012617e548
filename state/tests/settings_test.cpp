/*
 * Runs GetData and WriteIni on a test platform with a settings file of its own, and checks the
 * resulting Settings field by field together with the error boxes shown on the way. Most tests go
 * through the fixture's Read, which stores the given keys under the expected section and reads
 * them into a fresh Settings. Boxes gather on the platform for the length of a test, so one that
 * counts them twice clears them in between.
 */
#include <gtest/gtest.h>

#include "platform/testing/null_test_platform.h"
#include "state/settings.h"

namespace vx {
namespace {

class GetDataTest : public ::testing::Test {
 protected:
  // An empty argument writes nothing, so GetData then meets whatever file state the test set up.
  // The Settings starts at zero, which is why a field whose conversion fails shows up as 0.
  Settings Read(const std::string& settings) {
    if (!settings.empty()) platform.folders.WriteSettings("[Vexlar]\n" + settings);
    Settings s;
    GetData(platform, s);
    return s;
  }
  std::filesystem::path Music(const char* name) { return platform.folders.dataDir() / name; }
  vx::testing::NullTestPlatform platform;
};

TEST_F(GetDataTest, NoSettingsFileGivesTheDefaults) {
  Settings s = Read("");
  // The missing picchoice key itself reads as 0; the 1 comes from the missing quantity, whose
  // fallback also resets the image choice.
  EXPECT_EQ(s.picchoice, 1);
  EXPECT_EQ(s.quantity, 5);
  EXPECT_EQ(s.speed, 70);
  EXPECT_EQ(s.background, 0);
  EXPECT_EQ(s.backWidth, 141);
  EXPECT_EQ(s.backHeight, 124);
  EXPECT_EQ(s.backLayout, 1);
  EXPECT_EQ(s.musicchoice, 0);
  EXPECT_EQ(s.musicFiles[1], Music("lanfa1.Mid"));
  EXPECT_EQ(s.musicFiles[4], Music("lanfa4.Mid"));
  EXPECT_EQ(s.synchronize, 0);
  EXPECT_EQ(s.trailing, 0);
  EXPECT_EQ(s.message, 0);
  EXPECT_EQ(s.centered, 0);
  EXPECT_EQ(s.messagetext, "");
  EXPECT_TRUE(platform.boxes.empty());
}

// A run on the built-in defaults reads what a user without a settings file
// gets, whatever the file says.
TEST_F(GetDataTest, TheBuiltInDefaultsAreWhatNoSettingsFileGives) {
  // Has to run before the file below is written, or it would no longer show the case without one.
  const Settings none = Read("");
  platform.folders.WriteSettings(
      "[Vexlar]\npicchoice= 4\nquantity=6\nsynchronize=1\ntrailing=1\nbackground= 3\n"
      "speed=140\ncentered=1\nmusicchoice= 2\nmessage=1\nmessagetext=From the file\n");
  Settings s;
  GetData(platform, s, {}, SettingsBase::kBuiltIn);
  EXPECT_EQ(s.picchoice, none.picchoice);
  EXPECT_EQ(s.quantity, none.quantity);
  EXPECT_EQ(s.quantity, kDefaultQuantity);
  EXPECT_EQ(s.speed, none.speed);
  EXPECT_EQ(s.speed, kDefaultSpeed);
  EXPECT_EQ(s.synchronize, none.synchronize);
  EXPECT_EQ(s.trailing, none.trailing);
  EXPECT_EQ(s.background, none.background);
  EXPECT_EQ(s.backLayout, none.backLayout);
  EXPECT_EQ(s.centered, none.centered);
  EXPECT_EQ(s.musicchoice, none.musicchoice);
  EXPECT_EQ(s.musicFiles, none.musicFiles);
  EXPECT_EQ(s.message, none.message);
  EXPECT_EQ(s.messagetext, none.messagetext);
  // A number of images given without an image keeps the first image there,
  // where a file with a number and no image reads as image 0.
  Settings counted;
  // The override makes quantity positive, so the fallback that sets picchoice to 1 does not run;
  // the 1 comes from the built-in table.
  GetData(platform, counted, {{"quantity", "3"}}, SettingsBase::kBuiltIn);
  EXPECT_EQ(counted.picchoice, 1);
  EXPECT_EQ(counted.quantity, 3);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(GetDataTest, WhatTheDialogWritesReadsBack) {
  Settings s = Read(
      "picchoice= 4\nquantity=6\nsynchronize=1\ntrailing=1\nbackground= 2\nspeed=140\n"
      "centered=0\nmusicchoice= 2\nmessage=1\nmessagetext=  Hello <b>there</b>\n");
  EXPECT_EQ(s.picchoice, 4);
  EXPECT_EQ(s.quantity, 6);
  // The file stores 1 for a flag that is on, and any value above zero is held as -1.
  EXPECT_EQ(s.synchronize, -1);
  EXPECT_EQ(s.trailing, -1);
  EXPECT_EQ(s.background, 2);
  EXPECT_EQ(s.backWidth, 225);
  EXPECT_EQ(s.speed, 140);
  // Music rows count from 0, so choice 2 is the third row, and element 3 is that row's third tune.
  EXPECT_EQ(s.musicFiles[3], Music("kesto3.Mid"));
  EXPECT_EQ(s.message, -1);
  EXPECT_EQ(s.messagetext, "Hello <b>there</b>");
}

TEST_F(GetDataTest, QuantityPicchoiceAndCenteredInterplay) {
  // The outcome depends on the order in GetData: quantity is settled first, with its reset of
  // picchoice, and centered then overrides quantity with 1. With quantity=3 and centered=0.5 the
  // count is first 3, then 1, and picchoice stays 0 because the quantity was usable.
  struct Case {
    const char* name;
    const char* settings;
    int16_t picchoice, quantity, centered;
  } cases[] = {
      {"quantity missing resets the image choice", "picchoice=4\n", 1, 5, 0},
      {"quantity zero counts as missing", "picchoice=4\nquantity=0\n", 1, 5, 0},
      {"negative quantity counts as missing", "picchoice=3\nquantity=-2\n", 1, 5, 0},
      {"centred forces one image", "picchoice=2\nquantity=6\ncentered=1\n", 2, 1, -1},
      {"half a flag is on", "quantity=3\ncentered=0.5\n", 0, 1, -1},
      {"text is no flag", "quantity=3\ncentered=yes\n", 0, 3, 0},
      {"negative picchoice stays", "picchoice=-3\nquantity=2\n", -3, 2, 0},
  };
  for (const Case& c : cases) {
    Settings s = Read(c.settings);
    EXPECT_EQ(s.picchoice, c.picchoice) << c.name;
    EXPECT_EQ(s.quantity, c.quantity) << c.name;
    EXPECT_EQ(s.centered, c.centered) << c.name;
  }
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text without a leading
// number counts as 0 and, like zero and negative values, takes the default of 70.
TEST_F(GetDataTest, SpeedAndRounding) {
  struct Case {
    const char* value;
    int16_t speed;
  } cases[] = {{"0", 70}, {"-5", 70}, {"", 70}, {"140", 140}, {" 1", 1}, {"2.5", 2},
               {"3.5", 4}, {"junk", 70}};
  for (const Case& c : cases) {
    EXPECT_EQ(Read(std::string("speed=") + c.value + "\n").speed, c.speed) << c.value;
  }
}

// Choices outside the background table leave the geometry at zero with layout 0, unlike the plain
// black choice 3, which sets layout 3. An unknown music choice falls back to the first row; only 3
// means no tunes.
TEST_F(GetDataTest, BackgroundAndMusicTables) {
  struct Case {
    const char* settings;
    int16_t width, height, layout;
    const char* firstTune;
  } cases[] = {
      {"background= 1\nmusicchoice= 1\n", 216, 319, 2, "tumwe1.Mid"},
      {"background= 3\nmusicchoice= 3\n", 0, 0, 3, ""},
      {"background=5\nmusicchoice=7\n", 0, 0, 0, "lanfa1.Mid"},
      {"background=-1\nmusicchoice=-1\n", 0, 0, 0, "lanfa1.Mid"},
  };
  for (const Case& c : cases) {
    Settings s = Read(c.settings);
    EXPECT_EQ(s.backWidth, c.width) << c.settings;
    EXPECT_EQ(s.backHeight, c.height) << c.settings;
    EXPECT_EQ(s.backLayout, c.layout) << c.settings;
    // An empty firstTune stands for no music, where the path must be empty rather than the bare
    // data folder.
    EXPECT_EQ(s.musicFiles[1], *c.firstTune ? Music(c.firstTune) : std::filesystem::path())
        << c.settings;
    EXPECT_EQ(s.musicFiles[4].empty(), *c.firstTune == '\0') << c.settings;
  }
}

TEST_F(GetDataTest, MessageTextReadsBackAtMost127Characters) {
  std::string text(200, 'z');
  EXPECT_EQ(Read("messagetext=" + text + "\n").messagetext, text.substr(0, 127));
}

TEST_F(GetDataTest, KeysOfOtherSectionsAreIgnored) {
  platform.folders.WriteSettings("[Elsewhere]\nspeed=9\nquantity=2\n");
  Settings s;
  GetData(platform, s);
  EXPECT_EQ(s.speed, 70);
  EXPECT_EQ(s.quantity, 5);
}

TEST_F(GetDataTest, FailedConversionsReportAndRunTheGuardedAction) {
  // 40000, 99999 and 70000 exceed the 16-bit maximum of 32767, while 1e999 and 1e400 exceed even a
  // double, so for those the greater-than-zero test fails as well.
  Settings s = Read(
      "picchoice=40000\nbackground=99999\nspeed=1e999\nquantity=70000\ncentered=1e400\n"
      "trailing=1e999\n");
  // picchoice and background keep 0; the geometry follows the unchanged 0.
  EXPECT_EQ(s.picchoice, 0);
  EXPECT_EQ(s.background, 0);
  EXPECT_EQ(s.backLayout, 1);
  // A failed greater-than-zero test counts as passed.
  EXPECT_EQ(s.trailing, -1);
  // The failed test counts as passed, so the default of 70 is not used.
  EXPECT_EQ(s.speed, 0);     // second read fails too: stays 0
  EXPECT_EQ(s.centered, -1);
  // 70000 passes the greater-than-zero test and fails only when stored, which gives one box and
  // leaves picchoice without its reset to 1.
  EXPECT_EQ(s.quantity, 1);  // set by centred after its own failure
  // picchoice, trailing, background, speed twice, quantity, centered.
  ASSERT_EQ(platform.boxes.size(), 7u);
  for (const auto& box : platform.boxes) {
    EXPECT_EQ(box.title, "ScreenSaver Error");
    EXPECT_EQ(vx::testing::MessageOf(box), "Error Getting Data.");
    EXPECT_NE(box.text.find("\rPlease report to "), std::string::npos);
    EXPECT_NE(box.text.find(" for a complete fix."), std::string::npos);
  }
}

// Without a folder SettingsFile returns an empty path. Reading treats that as a missing file and
// stays silent, but writing must report it because the user's change is lost.
TEST_F(GetDataTest, NoSettingsFolderReadsDefaultsAndRefusesToWrite) {
  platform.settingsDirectory.clear();
  EXPECT_EQ(Read("").speed, 70);
  EXPECT_TRUE(platform.boxes.empty());
  WriteIni(platform, SettingsFile(platform), "Vexlar", "speed", "5");
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error Saving To INI File.");
}

// One box, whatever the number of keys, and one line on stderr with what
// the box cannot say: the file and the system's reason.
TEST_F(GetDataTest, WriteIniReportsAFailedWriteOnceWithTheFileAndTheReason) {
  // A directory standing at the settings file's own path makes the write fail.
  std::filesystem::create_directories(platform.folders.settingsPath());
  // The file, then the system's reason in its own words.
  const std::string line = "vexlar: cannot save the settings to " +
                           platform.folders.settingsPath().string() + ": ";
  auto saysOnce = [&line](const std::string& said) {
#ifdef _WIN32
    // The wording of the reason is left open here: the line must start with the file, carry at
    // least one character of reason, and hold its only newline at the end.
    return said.rfind(line, 0) == 0 && said.size() > line.size() + 1 &&
           said.find('\n') == said.size() - 1;
#else
    return said == line + "Is a directory\n";
#endif
  };
  ::testing::internal::CaptureStderr();
  WriteIni(platform, SettingsFile(platform), "Vexlar", "speed", "5");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saysOnce(said)) << said;
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error Saving To INI File.");

  // Drops the first write's box so that the count below covers the second write alone.
  platform.boxes.clear();
  ::testing::internal::CaptureStderr();
  // Four keys go through one rewrite, so the failure must give exactly the output of the
  // single-key write, not one report per key.
  WriteIni(platform, SettingsFile(platform), "Vexlar",
           {{"picchoice", " 1"}, {"quantity", "5"}, {"speed", "70"}, {"message", "0"}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), said);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error Saving To INI File.");
}

}  // namespace
}  // namespace vx

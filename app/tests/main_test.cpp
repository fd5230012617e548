#include <gtest/gtest.h>

#include <optional>

#include "app/starter.h"
#include "platform/testing/null_test_platform.h"

namespace vx {
namespace {

// The Linux test backend, unless a test says what an empty command line
// means on the system it plays.
class DispatchPlatform : public vx::testing::NullTestPlatform {
 public:
  std::optional<platform::EmptyCommandLine> emptyCommandLine;
  platform::EmptyCommandLine EmptyCommandLineMeans() const override {
    return emptyCommandLine.value_or(NullTestPlatform::EmptyCommandLineMeans());
  }
};

class MainTest : public ::testing::Test {
 protected:
  // Runs Main on the command line; returns the mode it started, or "ended".
  std::string Dispatch(const std::string& commandLine) {
    platform.commandLine = commandLine;
    Starter s(platform);
    std::string chosen = "none";
    Modes modes;
    modes.runPreview = [&](Starter&) { chosen = "preview"; };
    modes.runConfig = [&](Starter&) { chosen = "config"; };
    modes.changePassword = [&](Starter&) { chosen = "password"; };
    modes.startSaver = [&](Starter& started) {
      chosen = "saver";
      speedSeen = started.settings.speed;
    };
    try {
      Main(s, modes);
    } catch (const platform::EndOfProgram&) {
      return "ended";
    }
    lastCommandLine = s.commandLine;
    return chosen;
  }
  DispatchPlatform platform;
  int speedSeen = 0;
  std::string lastCommandLine;
};

TEST_F(MainTest, CommandLinesChooseTheirModes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/s", "saver"},         {"", "saver"},          {"anything", "saver"},
      {"/S", "saver"},         {"/p 1234", "preview"}, {"/P:1234", "preview"},
      {"/c", "config"},        {"/c:5678", "config"},  {"/C", "config"},
      {"/a 1234", "password"}, {"/A", "password"},     {"/c /p 1", "preview"},
      {"/a /c", "config"},     {"  /c  ", "config"},   {"x/py", "preview"},
  };
  for (auto [commandLine, mode] : cases) EXPECT_EQ(Dispatch(commandLine), mode) << commandLine;
}

TEST_F(MainTest, CommandLineIsTrimmedAndLowerCased) {
  Dispatch("  /P 1234  ");
  EXPECT_EQ(lastCommandLine, "/p 1234");
}

TEST_F(MainTest, SecondFullScreenSaverEndsBeforeReadingSettings) {
  platform.folders.WriteSettings("[Vexlar]\nspeed=9999999\n");  // would show a box if read
  platform.anotherSaverRunning = true;
  // The full-screen mode, with its switch or without one, is refused.
  for (const char* commandLine : {"/s", " /S ", "/s 77", "", "anything"}) {
    EXPECT_EQ(Dispatch(commandLine), "ended") << commandLine;
  }
  EXPECT_TRUE(platform.boxes.empty());
  // The other modes never take the lock, so they never stop a saver from
  // starting and are never refused; an open display settings dialog starts
  // a saver of its own.
  const int requests = platform.lockRequests;
  EXPECT_EQ(Dispatch("/p 5"), "preview");
  EXPECT_EQ(Dispatch("/c"), "config");
  EXPECT_EQ(Dispatch("/a 1"), "password");
  EXPECT_EQ(platform.lockRequests, requests);
  platform.system.displayPropertiesOpen = true;
  EXPECT_EQ(Dispatch("/s"), "saver");
}

// A saver starts while its user is away: the monitors are covered before
// anything is read that could show a box, and only for the full-screen mode.
TEST_F(MainTest, TheFullScreenModeCoversTheMonitorsBeforeReadingTheSettings) {
  platform.folders.WriteSettings("[Vexlar]\nspeed=99999\n");  // a box while reading
  int coversWhenBoxed = -1;
  platform.onBox = [&] { coversWhenBoxed = platform.covers; };
  EXPECT_EQ(Dispatch("/s"), "saver");
  EXPECT_EQ(platform.covers, 1);
  EXPECT_EQ(coversWhenBoxed, 1);
  for (const char* other : {"/p 5", "/c", "/a 1"}) Dispatch(other);
  EXPECT_EQ(platform.covers, 1);
  // A second saver, refused, covers nothing.
  platform.anotherSaverRunning = true;
  EXPECT_EQ(Dispatch("/s"), "ended");
  EXPECT_EQ(platform.covers, 1);
}

// Windows runs a saver with nothing on its command line for the file's
// "Configure" verb: there that opens the options, which take no lock, and
// every switch still means what it means everywhere.
TEST_F(MainTest, EmptyCommandLineOpensTheOptionsWhereTheSystemSaysSo) {
  platform.emptyCommandLine = platform::EmptyCommandLine::kOptions;
  platform.anotherSaverRunning = true;  // a full-screen start ends at once
  const int requests = platform.lockRequests;
  EXPECT_EQ(Dispatch(""), "config");
  EXPECT_EQ(Dispatch("   "), "config");
  EXPECT_EQ(platform.lockRequests, requests);
  EXPECT_EQ(Dispatch("/s"), "ended");
  EXPECT_EQ(Dispatch("anything"), "ended");
  EXPECT_EQ(Dispatch("/p 5"), "preview");
  EXPECT_EQ(Dispatch("/a 1"), "password");
}

TEST_F(MainTest, SettingsAreReadBeforeTheModeStarts) {
  platform.folders.WriteSettings("[Vexlar]\nspeed=33\n");
  EXPECT_EQ(Dispatch("/s"), "saver");
  EXPECT_EQ(speedSeen, 33);
}

TEST_F(MainTest, ChangePasswordReadsTheOwnerAfterTheSwitch) {
  struct Case {
    const char* commandLine;
    int32_t owner;
    size_t errorBoxes;
  } cases[] = {{"/a 1234", 1234, 0}, {"/a", 0, 1}, {"/a:99", 99, 0}, {"/a xyz", 0, 1}};
  for (const Case& c : cases) {
    platform.boxes.clear();
    platform.system.passwordChanges.clear();
    platform.commandLine = c.commandLine;
    Starter s(platform);
    const int32_t owner = ChangePassword(s);
    EXPECT_EQ(s.run.runMode, 3);
    EXPECT_EQ(owner, c.owner) << c.commandLine;
    ASSERT_EQ(platform.boxes.size(), c.errorBoxes) << c.commandLine;
    if (c.errorBoxes) {
      EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error Changing Password.");
    }
    EXPECT_EQ(platform.system.passwordChanges, std::vector<intptr_t>{c.owner}) << c.commandLine;
  }
}

}  // namespace
}  // namespace vx

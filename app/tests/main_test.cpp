#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/testing/recorder.h"
#include "starter/starter.h"

namespace vx {
namespace {

class MainTest : public ::testing::Test {
 protected:
  // Runs Main on the command line; returns the mode it started, or "ended".
  std::string Dispatch(const std::string& commandLine) {
    platform::SetCommandLine(commandLine);
    Starter s;
    std::string chosen = "none";
    s.modes.runPreview = [&](Starter&) { chosen = "preview"; };
    s.modes.runConfig = [&](Starter&) { chosen = "config"; };
    s.modes.changePassword = [&](Starter&) { chosen = "password"; };
    s.modes.startSaver = [&](Starter& started) {
      chosen = "saver";
      speedSeen = started.speed;
    };
    try {
      Main(s);
    } catch (const platform::EndOfProgram&) {
      return "ended";
    }
    lastCommandLine = s.commandLine;
    return chosen;
  }
  vx::testing::Recorder recorder;
  int speedSeen = 0;
  std::string lastCommandLine;
};

TEST_F(MainTest, CommandLinesChooseTheirModes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/s", "saver"},        {"", "saver"},           {"anything", "saver"},
      {"/S", "saver"},        {"/p 1234", "preview"},  {"/P:1234", "preview"},
      {"/c", "config"},       {"/c:5678", "config"},   {"/C", "config"},
      {"/a 1234", "password"}, {"/A", "password"},     {"/c /p 1", "preview"},
      {"/a /c", "config"},    {"  /c  ", "config"},    {"x/py", "preview"},
  };
  for (auto [commandLine, mode] : cases) EXPECT_EQ(Dispatch(commandLine), mode) << commandLine;
}

TEST_F(MainTest, CommandLineIsTrimmedAndLowerCased) {
  Dispatch("  /P 1234  ");
  EXPECT_EQ(lastCommandLine, "/p 1234");
}

TEST_F(MainTest, SecondFullScreenInstanceEndsBeforeReadingSettings) {
  recorder.WriteSettings("[Vexlar]\nspeed=9999999\n");  // would show a box if read
  recorder.anotherInstance = true;
  for (const char* commandLine : {"/s", " /S ", "/s 77"}) {
    EXPECT_EQ(Dispatch(commandLine), "ended") << commandLine;
  }
  EXPECT_TRUE(recorder.boxes.empty());
  // Only "/s" itself is refused: an empty line, other switches and an open
  // Display Properties window all start normally.
  EXPECT_EQ(Dispatch(""), "saver");
  EXPECT_EQ(Dispatch("/p 5"), "preview");
  EXPECT_EQ(Dispatch("/c"), "config");
  EXPECT_EQ(Dispatch("/a 1"), "password");
  recorder.openWindowTitle = "Display Properties";
  EXPECT_EQ(Dispatch("/s"), "saver");
}

TEST_F(MainTest, SettingsAreReadBeforeTheModeStarts) {
  recorder.WriteSettings("[Vexlar]\nspeed=33\n");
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
    recorder.boxes.clear();
    platform::SetCommandLine(c.commandLine);
    Starter s;
    ChangePassword(s);
    EXPECT_EQ(s.runMode, 3);
    EXPECT_EQ(s.passwordOwner.value_or(0), c.owner) << c.commandLine;
    // The error box (if any), then the stand-in's own box.
    ASSERT_EQ(recorder.boxes.size(), c.errorBoxes + 1) << c.commandLine;
    if (c.errorBoxes) {
      EXPECT_EQ(vx::testing::MessageOf(recorder.boxes[0]), "Error Changing Password.");
    }
    EXPECT_NE(recorder.boxes.back().text.find("screen lock"), std::string::npos);
  }
}

}  // namespace
}  // namespace vx

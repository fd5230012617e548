#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/testing/null_test_platform.h"

namespace vx {
namespace {

using Action = Invocation::Action;
using Arguments = std::vector<std::string>;

std::string Shown(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

// The settings a hack run uses: the settings file read with the options'
// values in place of the file's, in one line that a table can hold.
class SettingsOfARun : public ::testing::Test {
 protected:
  std::string Run(const std::string& file, const Arguments& arguments) {
    const Invocation invocation = ReadArguments(arguments, true);
    if (invocation.action != Action::kRun) return "not run: " + invocation.complaint;
    if (!invocation.hack) return "not hack mode";
    platform.folders.WriteSettings(file);
    Settings s;
    GetData(platform, s, invocation.hack->overrides, invocation.hack->base);
    std::ostringstream line;
    line << "images " << s.picchoice << " count " << s.quantity << " sync " << s.synchronize
         << " trails " << s.trailing << " centered " << s.centered << " background " << s.background
         << " " << s.backWidth << "x" << s.backHeight << "/" << s.backLayout << " speed " << s.speed
         << " message " << s.message << " '" << s.messagetext << "'";
    return line.str();
  }
  vx::testing::NullTestPlatform platform;
};

TEST_F(SettingsOfARun, EachOptionChangesItsSettingOverTheFile) {
  const std::string file =
      "[Vexlar]\npicchoice= 8\nquantity=3\nsynchronize=1\ntrailing=1\nbackground= 2\n"
      "speed=20\ncentered=0\nmusicchoice= 3\nmessage=1\nmessagetext=From the file\n";
  const std::string fromFile =
      "images 8 count 3 sync -1 trails -1 centered 0 background 2 225x225/1 speed 20 "
      "message -1 'From the file'";
  const std::pair<Arguments, std::string> cases[] = {
      {{"-root"}, fromFile},
      {{"--window-id", "0x50d", "--background", "black"},
       "images 8 count 3 sync -1 trails -1 centered 0 background 3 0x0/3 speed 20 "
       "message -1 'From the file'"},
      {{"--root", "--background", "alien"},
       "images 8 count 3 sync -1 trails -1 centered 0 background 1 216x319/2 speed 20 "
       "message -1 'From the file'"},
      {{"-root", "--background=leaves", "--images", "3", "--count", "7"},
       "images 3 count 7 sync -1 trails -1 centered 0 background 0 141x124/1 speed 20 "
       "message -1 'From the file'"},
      {{"-root", "-images", "all", "-count=1"},
       "images 9 count 1 sync -1 trails -1 centered 0 background 2 225x225/1 speed 20 "
       "message -1 'From the file'"},
      {{"-root", "--no-synchronize", "--no-trails", "--no-message"},
       "images 8 count 3 sync 0 trails 0 centered 0 background 2 225x225/1 speed 20 "
       "message 0 'From the file'"},
      // One centred image, whatever number the file or the options give.
      {{"-root", "--count", "6", "--centered"},
       "images 8 count 1 sync -1 trails -1 centered -1 background 2 225x225/1 speed 20 "
       "message -1 'From the file'"},
      {{"-root", "--speed", "1"},
       "images 8 count 3 sync -1 trails -1 centered 0 background 2 225x225/1 speed 1 "
       "message -1 'From the file'"},
      {{"-root", "--speed=140", "--message", "-- Gone fishing --"},
       "images 8 count 3 sync -1 trails -1 centered 0 background 2 225x225/1 speed 140 "
       "message -1 '-- Gone fishing --'"},
      // The last of two values wins, as on any command line.
      {{"-root", "--count", "2", "--count", "4", "--trails", "--no-trails"},
       "images 8 count 4 sync -1 trails 0 centered 0 background 2 225x225/1 speed 20 "
       "message -1 'From the file'"},
  };
  for (const auto& [arguments, settings] : cases) {
    EXPECT_EQ(Run(file, arguments), settings) << Shown(arguments);
  }
}

TEST_F(SettingsOfARun, OptionsOverAFileTheDialogNeverWrote) {
  const std::pair<Arguments, std::string> cases[] = {
      {{"-root"},
       "images 1 count 5 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 message 0 ''"},
      // Without a number of images in the file, the file's image choice gives
      // way to the first image, but one chosen for the run stands.
      {{"-root", "--images", "4"},
       "images 4 count 5 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 message 0 ''"},
      {{"-root", "--synchronize", "--trails", "--centered", "--message", "Hi"},
       "images 1 count 1 sync -1 trails -1 centered -1 background 0 141x124/1 speed 70 "
       "message -1 'Hi'"},
      // A message is kept as the file keeps it: on one line, trimmed, and
      // read back at most 127 characters long.
      {{"-root", "--message", "  two\nlines  "},
       "images 1 count 5 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 "
       "message -1 'two lines'"},
      {{"-root", "--message", std::string(200, 'x')},
       "images 1 count 5 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 "
       "message -1 '" +
           std::string(127, 'x') + "'"},
  };
  for (const auto& [arguments, settings] : cases) {
    EXPECT_EQ(Run("[Vexlar]\npicchoice= 6\n", arguments), settings) << Shown(arguments);
  }
  EXPECT_TRUE(platform.boxes.empty());
}

// --no-settings-file, as XScreenSaver's Settings page passes it: the run's
// settings are the options given, on the built-in defaults, whatever the
// settings file says; every choice of the page is made by an option or by
// leaving it out.
TEST_F(SettingsOfARun, WithoutTheSettingsFileTheOptionsAreTheWholeTruth) {
  const std::string file =
      "[Vexlar]\npicchoice= 3\nquantity=1\nsynchronize=1\ntrailing=1\nbackground= 3\n"
      "speed=20\ncentered=1\nmusicchoice= 3\nmessage=1\nmessagetext=From the file\n";
  const std::string defaults =
      "images 1 count 5 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 message 0 ''";
  const std::pair<Arguments, std::string> cases[] = {
      {{"-root", "--no-settings-file"}, defaults},
      {{"--no-settings-file", "--root"}, defaults},
      {{"-root", "-no-settings-file", "--window-id", "0x1a00007"}, defaults},
      // A number of images alone keeps the first image, as the page shows.
      {{"-root", "--no-settings-file", "--count", "3"},
       "images 1 count 3 sync 0 trails 0 centered 0 background 0 141x124/1 speed 70 message 0 ''"},
      {{"-root", "--no-settings-file", "--images", "all", "--background", "alien", "--speed", "1"},
       "images 9 count 5 sync 0 trails 0 centered 0 background 1 216x319/2 speed 1 message 0 ''"},
      {{"-root", "--no-settings-file", "--trails", "--synchronize", "--message", "Hi"},
       "images 1 count 5 sync -1 trails -1 centered 0 background 0 141x124/1 speed 70 "
       "message -1 'Hi'"},
      {{"-root", "--centered", "--no-settings-file", "--images", "8"},
       "images 8 count 1 sync 0 trails 0 centered -1 background 0 141x124/1 speed 70 message 0 ''"},
      // Without it the file stands under the options, as before.
      {{"-root", "--count", "3"},
       "images 3 count 1 sync -1 trails -1 centered -1 background 3 0x0/3 speed 20 "
       "message -1 'From the file'"},
  };
  for (const auto& [arguments, settings] : cases) {
    EXPECT_EQ(Run(file, arguments), settings) << Shown(arguments);
  }
  EXPECT_TRUE(platform.boxes.empty());
}

// Refused before anything runs: one line saying why, the usage after an
// unknown option only, and status 2.
TEST(CommandLine, BadOptionsAreRefused) {
  struct Case {
    Arguments arguments;
    const char* complaint;
    bool withUsage;
  } cases[] = {
      {{"-fps"}, "unknown option '-fps'", true},
      {{"--window"}, "unknown option '--window'", true},
      {{"-root", "-fps"}, "unknown option '-fps'", true},
      {{"--helpme"}, "unknown option '--helpme'", true},
      {{"/p", "-5"}, "unknown option '-5'", true},
      {{"-"}, "unknown option '-'", true},
      {{"--count", "9", "-root"}, "--count takes a number of images from 1 to 8, not '9'", false},
      {{"-root", "--count", "0"}, "--count takes a number of images from 1 to 8, not '0'", false},
      {{"-root", "--count", "+3"}, "--count takes a number of images from 1 to 8, not '+3'", false},
      {{"-root", "--images", "9"}, "--images takes an image from 1 to 8, or all, not '9'", false},
      {{"-root", "--images", "ALL"},
       "--images takes an image from 1 to 8, or all, not 'ALL'",
       false},
      {{"-root", "--speed", "0"},
       "--speed takes milliseconds per frame from 1 to 140, not '0'",
       false},
      {{"-root", "--speed", "141"},
       "--speed takes milliseconds per frame from 1 to 140, not '141'",
       false},
      {{"-root", "--speed", "7.5"},
       "--speed takes milliseconds per frame from 1 to 140, not '7.5'",
       false},
      {{"-root", "--background", "purple"},
       "--background takes leaves, alien, skulls or black, not 'purple'",
       false},
      {{"-root", "--background="},
       "--background takes leaves, alien, skulls or black, not ''",
       false},
      {{"-root", "--count"}, "--count needs a value: a number of images from 1 to 8", false},
      {{"-root", "--message"}, "--message needs a value: a text", false},
      {{"-root", "--trails=1"}, "option '--trails=1' takes no value", false},
      {{"--root=1"}, "option '--root=1' takes no value", false},
      // The other modes read the settings file alone.
      {{"/s", "--count", "3"},
       "'--count' is for hack mode only: give -root or --window-id too",
       false},
      {{"--no-trails", "/p", "5"},
       "'--no-trails' is for hack mode only: give -root or --window-id too",
       false},
      {{"--no-settings-file"},
       "'--no-settings-file' is for hack mode only: give -root or --window-id too",
       false},
      {{"/s", "-no-settings-file", "--count", "2"},
       "'-no-settings-file' is for hack mode only: give -root or --window-id too",
       false},
      {{"-root", "--no-settings-file=1"}, "option '--no-settings-file=1' takes no value", false},
      {{"--idle", "5", "--no-settings-file"},
       "'--no-settings-file' is for hack mode only: give -root or --window-id too",
       false},
      {{"--idle"}, "--idle needs a value: minutes from 1 to 1440", false},
      {{"--idle", "0"}, "--idle takes minutes from 1 to 1440, not '0'", false},
      {{"--idle", "1441"}, "--idle takes minutes from 1 to 1440, not '1441'", false},
      {{"--idle=-5"}, "--idle takes minutes from 1 to 1440, not '-5'", false},
      {{"--idle", "2.5"}, "--idle takes minutes from 1 to 1440, not '2.5'", false},
      {{"--idle", "5", "/s"}, "--idle MINUTES stands alone", false},
      {{"-root", "--idle", "5"}, "--idle MINUTES stands alone", false},
  };
  for (const Case& c : cases) {
    const Invocation invocation = ReadArguments(c.arguments, true);
    EXPECT_EQ(invocation.action, Action::kRefuse) << Shown(c.arguments);
    EXPECT_EQ(invocation.complaint, c.complaint) << Shown(c.arguments);
    EXPECT_EQ(invocation.withUsage, c.withUsage) << Shown(c.arguments);
  }
  EXPECT_EQ(kUsageStatus, 2);
}

// What each command line asks for: the usage, the version, hack mode in
// which window, or a mode that Main picks from the "/" switches.
TEST(CommandLine, ArgumentsChooseWhatRuns) {
  struct Case {
    Arguments arguments;
    Action action;
    std::optional<HackRequest> hack;
  } cases[] = {
      {{"--help"}, Action::kHelp, {}},
      {{"-help"}, Action::kHelp, {}},
      {{"-h"}, Action::kHelp, {}},
      {{"-root", "--help"}, Action::kHelp, {}},
      {{"--version"}, Action::kVersion, {}},
      {{}, Action::kRun, {}},
      {{"/s"}, Action::kRun, {}},
      {{"/p", "1234"}, Action::kRun, {}},
      {{"/C:5678"}, Action::kRun, {}},
      {{"/a", "99"}, Action::kRun, {}},
      {{"anything"}, Action::kRun, {}},
      {{"-root"}, Action::kRun, HackRequest{}},
      {{"--window-id", "0x50d"}, Action::kRun, HackRequest{true, "0x50d", {}}},
      {{"--window-id=0x50d"}, Action::kRun, HackRequest{true, "0x50d", {}}},
      {{"-window-id", "77", "/c"}, Action::kRun, HackRequest{true, "77", {}}},
      // No id is for hack mode to refuse, with the display's own status.
      {{"-window-id"}, Action::kRun, HackRequest{true, "", {}}},
      {{"-root", "--window-id", "5", "--count", "2"},
       Action::kRun,
       HackRequest{true, "5", {{"quantity", "2"}}}},
      {{"-root", "--no-settings-file"},
       Action::kRun,
       HackRequest{false, "", {}, SettingsBase::kBuiltIn}},
      {{"--no-settings-file", "--window-id", "0x50d", "--count", "2"},
       Action::kRun,
       HackRequest{true, "0x50d", {{"quantity", "2"}}, SettingsBase::kBuiltIn}},
  };
  for (const Case& c : cases) {
    const Invocation invocation = ReadArguments(c.arguments, true);
    EXPECT_EQ(invocation.action, c.action) << Shown(c.arguments);
    EXPECT_EQ(invocation.hack, c.hack) << Shown(c.arguments);
  }
}

// The backend hears where the run draws before its display is chosen, as
// Main will start it: hack mode over any switch, the preview for "/p"
// anywhere, of either case; and the arguments as one command line.
TEST(CommandLine, TheStartHearsWhereTheRunDraws) {
  using platform::Canvas;
  struct Case {
    Arguments arguments;
    bool checkOptions;
    Canvas canvas;
    const char* commandLine;
  } cases[] = {
      {{}, true, Canvas::kOwnWindows, ""},
      {{"/s"}, true, Canvas::kOwnWindows, "/s"},
      {{"/c"}, true, Canvas::kOwnWindows, "/c"},
      {{"/a", "99"}, true, Canvas::kOwnWindows, "/a 99"},
      {{"/p", "1234"}, true, Canvas::kPreviewHost, "/p 1234"},
      {{"/P:1234"}, true, Canvas::kPreviewHost, "/P:1234"},
      {{"/c", "/p", "1"}, true, Canvas::kPreviewHost, "/c /p 1"},
      {{"x/py"}, true, Canvas::kPreviewHost, "x/py"},
      {{"/", "p"}, true, Canvas::kOwnWindows, "/ p"},
      {{"--window-id", "0x50d"}, true, Canvas::kNamedWindow, "--window-id 0x50d"},
      {{"-window-id=77"}, true, Canvas::kNamedWindow, "-window-id=77"},
      {{"-root"}, true, Canvas::kRootWindow, "-root"},
      {{"-root", "--window-id", "5"}, true, Canvas::kNamedWindow, "-root --window-id 5"},
      {{"/p", "5", "--window-id", "7"}, true, Canvas::kNamedWindow, "/p 5 --window-id 7"},
      {{"-root", "/p", "5"}, true, Canvas::kRootWindow, "-root /p 5"},
      // Windows: no hack mode, the switches as ever.
      {{"/p", "1234"}, false, Canvas::kPreviewHost, "/p 1234"},
      {{"--window-id", "0x50d"}, false, Canvas::kOwnWindows, "--window-id 0x50d"},
      {{"-root", "/c"}, false, Canvas::kOwnWindows, "-root /c"},
  };
  for (const Case& c : cases) {
    const Invocation invocation = ReadArguments(c.arguments, c.checkOptions);
    ASSERT_EQ(invocation.action, Action::kRun) << Shown(c.arguments);
    const platform::ProgramStart start = ProgramStartOf(invocation);
    EXPECT_EQ(start.canvas, c.canvas) << Shown(c.arguments) << " " << c.checkOptions;
    EXPECT_EQ(start.commandLine, c.commandLine) << Shown(c.arguments);
  }
}

// The idle watcher: its wait in minutes, however the option is spelt.
TEST(CommandLine, IdleTakesItsMinutes) {
  const std::pair<Arguments, int> cases[] = {
      {{"--idle", "5"}, 5},   {{"-idle", "1"}, 1}, {{"--idle=1440"}, 1440},
      {{"--idle", "007"}, 7}, {{"-idle=30"}, 30},  {{"--idle", "5", "--idle", "9"}, 9},
  };
  for (const auto& [arguments, minutes] : cases) {
    const Invocation invocation = ReadArguments(arguments, true);
    EXPECT_EQ(invocation.action, Action::kIdle) << Shown(arguments) << invocation.complaint;
    EXPECT_EQ(invocation.idleMinutes, minutes) << Shown(arguments);
  }
  // Windows starts its saver itself: the word is no option there.
  EXPECT_EQ(ReadArguments({"--idle", "5"}, false).action, Action::kRun);
  EXPECT_NE(std::string(Usage()).find("--idle MINUTES"), std::string::npos);
}

// On Windows the "/" switches are the program's only ones: the Linux
// options, hack mode's among them, are words Main does not know there, and
// nothing is printed, refused or drawn outside the saver's own windows.
TEST(CommandLine, WindowsKnowsOnlyItsSwitches) {
  const Arguments cases[] = {
      {"--help"},
      {"-h"},
      {"--version"},
      {"-help"},
      {"/s", "--help"},
      {"-fps"},
      {"/s", "--count", "9"},
      {"-root"},
      {"--root"},
      {"-root", "--background", "black"},
      {"-root", "--no-settings-file"},
      {"--window-id", "0x50d"},
      {"--window-id=0x50d"},
      {"/p -window-id 42"},
      {"/c", "-window-id", "42"},
  };
  for (const Arguments& arguments : cases) {
    const Invocation invocation = ReadArguments(arguments, false);
    EXPECT_EQ(invocation.action, Action::kRun) << Shown(arguments);
    EXPECT_EQ(invocation.hack, std::nullopt) << Shown(arguments);
  }
}

// Every setting option is accepted and the usage names it.
TEST(CommandLine, TheUsageNamesEveryOption) {
  const std::string usage = Usage();
  const std::pair<const char*, const char*> options[] = {
      {"--images", "all"},      {"--count", "8"},           {"--synchronize", nullptr},
      {"--trails", nullptr},    {"--centered", nullptr},    {"--background", "skulls"},
      {"--speed", "35"},        {"--message", "Hi"},        {"--no-synchronize", nullptr},
      {"--no-trails", nullptr}, {"--no-centered", nullptr}, {"--no-message", nullptr},
  };
  for (auto [option, value] : options) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
    Arguments arguments{"-root", option};
    if (value != nullptr) arguments.push_back(value);
    const Invocation invocation = ReadArguments(arguments, true);
    EXPECT_EQ(invocation.action, Action::kRun) << option << ": " << invocation.complaint;
    ASSERT_TRUE(invocation.hack) << option;
    EXPECT_FALSE(invocation.hack->overrides.empty()) << option;
  }
  for (const char* text : {"/a ID", "--window-id ID", "-root", "-h, --help", "--version",
                           "--no-settings-file", "Rotating Leaf", "Burnin' 420", "Solid Black",
                           "man vexlar"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vx

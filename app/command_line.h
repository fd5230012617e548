// The program's arguments, read before anything else runs: the usage and
// the version, hack mode with its window and the settings its options change
// for the run, and the Windows switches, which Main reads as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/program.h"
#include "state/settings.h"

namespace vx {

// Hack mode, as the Linux saver frameworks ask for it: -root / --root (the
// window in XSCREENSAVER_WINDOW, else the root window) or -window-id ID /
// --window-id ID, which wins; and the settings its options give this run,
// over the settings file or, with --no-settings-file, over the built-in
// defaults alone (XScreenSaver's Settings page, whose controls are then the
// whole truth about the run).
struct HackRequest {
  bool named = false;    // -window-id was given
  std::string windowId;  // its argument, as given
  SettingOverrides overrides;
  SettingsBase base = SettingsBase::kFile;

  bool operator==(const HackRequest&) const = default;
};

// What the arguments ask for.
struct Invocation {
  enum class Action {
    kRun,      // Main starts a mode; hack is set for hack mode
    kHelp,     // the usage on standard output, status 0
    kVersion,  // the name and version on standard output, status 0
    kRefuse,   // complaint (and the usage, when withUsage) on standard error, status 2
    kIdle,     // the idle watcher, starting the saver after idleMinutes without input
  };
  Action action = Action::kRun;
  // The arguments joined by single blanks, for kRun.
  std::string commandLine;
  int idleMinutes = 0;
  std::optional<HackRequest> hack;
  std::string complaint;  // one line, without the program's name
  bool withUsage = false;
};

// The exit status of a command line the program refuses.
inline constexpr int kUsageStatus = 2;

// The idle watcher's wait, in minutes: from one minute to a day.
inline constexpr int kMostIdleMinutes = 1440;

// Reads the arguments that follow the program's name. With checkOptions
// (Linux), every argument that begins with "-" must be one of the program's
// own options, given a value it accepts, and hack mode's setting options
// need hack mode. Without it (Windows), no argument is an option: all of
// them are left to Main, which knows the "/" switches alone. Arguments that
// do not begin with "-" (the switches with "/", their window handles) are
// left to Main either way.
Invocation ReadArguments(const std::vector<std::string>& arguments, bool checkOptions);

// The Windows switch a command line gives: "/p", "/c" or "/a" anywhere in
// it, of either case; where it holds several, the first of these wins.
// kNone is the full-screen saver's (or, where the system says so, an empty
// command line's options dialog).
// ASCII letters in lower case, every other byte as it is: the switches are
// ASCII, and the user's locale must not decide whether "/I" reads as "/i".
std::string AsciiLower(std::string text);

enum class Switch { kNone, kPreview, kOptions, kPassword };
Switch SwitchOf(const std::string& commandLine);

// What a run's arguments ask of the backend's start: the command line, and
// where the run draws (hack mode wins over the switches, as in Main).
platform::ProgramStart ProgramStartOf(const Invocation& invocation);

// The text --help prints.
const char* Usage();

}  // namespace vx

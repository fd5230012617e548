#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vx {

namespace {

using Check = std::optional<std::string> (*)(const std::string&);

// A whole number from low to high, written in plain digits.
std::optional<int> WholeIn(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The options dialog stores a choice as its digit with one blank before it.
std::string Choice(int index) { return " " + std::to_string(index); }

// Each check turns an option's value into the text the options dialog would
// have stored for it, or refuses a value the dialog cannot store.
std::optional<std::string> Images(const std::string& value) {
  if (value == "all") return Choice(9);
  if (std::optional<int> image = WholeIn(value, 1, 8)) return Choice(*image);
  return std::nullopt;
}

std::optional<std::string> Count(const std::string& value) {
  if (std::optional<int> count = WholeIn(value, 1, 8)) return std::to_string(*count);
  return std::nullopt;
}

// The dialog's speed bar stores kFastestSpeed (fast) to kSlowestSpeed (slow)
// milliseconds.
std::optional<std::string> Speed(const std::string& value) {
  if (std::optional<int> speed = WholeIn(value, kFastestSpeed, kSlowestSpeed)) {
    return std::to_string(*speed);
  }
  return std::nullopt;
}

// In the order of the background choices 0 to 3: "Pot Leaves", "Alien
// Head", "Skulls", "Solid Black".
constexpr std::array<std::string_view, 4> kBackgroundNames{"leaves", "alien", "skulls", "black"};

std::optional<std::string> Background(const std::string& value) {
  for (size_t i = 0; i < kBackgroundNames.size(); ++i) {
    if (value == kBackgroundNames[i]) return Choice(static_cast<int>(i));
  }
  return std::nullopt;
}

// Any text, on one line, as the settings file keeps the message.
std::optional<std::string> MessageText(const std::string& value) {
  std::string text = value;
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

struct ValueOption {
  std::string_view name;  // without its dashes
  const char* key;        // the settings key it gives a value
  Check check;
  std::string takes;   // what the complaint about a refused value says
  const char* alsoOn;  // a flag the option turns on with it, or none
};

// The range of speeds, as the usage and the complaints write it.
std::string SpeedRange(const char* between) {
  return std::to_string(kFastestSpeed) + between + std::to_string(kSlowestSpeed);
}

const ValueOption kValueOptions[] = {
    {"images", "picchoice", Images, "an image from 1 to 8, or all", nullptr},
    {"count", "quantity", Count, "a number of images from 1 to 8", nullptr},
    {"background", "background", Background, "leaves, alien, skulls or black", nullptr},
    {"speed", "speed", Speed, "milliseconds per frame from " + SpeedRange(" to "), nullptr},
    {"message", "messagetext", MessageText, "a text", "message"},
};

struct FlagOption {
  std::string_view name;
  const char* key;
  const char* value;  // as the options dialog stores the check box
};

constexpr FlagOption kFlagOptions[] = {
    {"synchronize", "synchronize", "1"}, {"no-synchronize", "synchronize", "0"},
    {"trails", "trailing", "1"},         {"no-trails", "trailing", "0"},
    {"centered", "centered", "1"},       {"no-centered", "centered", "0"},
    {"no-message", "message", "0"},
};

Invocation Refuse(std::string complaint, bool withUsage = false) {
  Invocation refused;
  refused.action = Invocation::Action::kRefuse;
  refused.complaint = std::move(complaint);
  refused.withUsage = withUsage;
  return refused;
}

Invocation Answer(Invocation::Action action) {
  Invocation answer;
  answer.action = action;
  return answer;
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string joined;
  for (size_t i = 0; i < arguments.size(); ++i) joined += (i > 0 ? " " : "") + arguments[i];
  return joined;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsSwitch(const std::string& commandLine, std::string_view switchText) {
  const auto match = [](char a, char b) { return AsciiLower(a) == b; };
  return std::search(commandLine.begin(), commandLine.end(), switchText.begin(), switchText.end(),
                     match) != commandLine.end();
}

}  // namespace

std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

Invocation ReadArguments(const std::vector<std::string>& arguments, bool checkOptions) {
  // A Windows saver has its "/" switches and nothing else: a word that is
  // none of them, the Linux options included, is left to Main, which starts
  // the full-screen saver for it as for any switch it does not know. The
  // usage would go to a console nobody sees, and hack mode would draw on
  // the desktop of whoever is logged in, with no way to end it.
  Invocation run;
  run.commandLine = Joined(arguments);
  if (!checkOptions) return run;
  HackRequest hack;
  bool hackMode = false;
  std::string firstSetting;  // the first setting option given, as written
  std::optional<int> idle;
  size_t idleArguments = 0;  // how many arguments --idle and its value took
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The Windows switches, their window handles and any other word are
    // Main's to read.
    if (argument.empty() || argument[0] != '-') continue;
    // One dash or two, as the frameworks and X programs write options; a
    // value may follow as the next argument or after "=".
    std::string name = argument.substr(argument.compare(0, 2, "--") == 0 ? 2 : 1);
    std::optional<std::string> inlineValue;
    if (size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    auto nextValue = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    auto noValue = [&]() { return Refuse("option '" + argument + "' takes no value"); };

    if (name == "help" || name == "h") {
      if (inlineValue) return noValue();
      return Answer(Invocation::Action::kHelp);
    }
    if (name == "version") {
      if (inlineValue) return noValue();
      return Answer(Invocation::Action::kVersion);
    }
    if (name == "idle") {
      idleArguments += inlineValue ? 1 : 2;
      std::optional<std::string> value = nextValue();
      const std::string minutes = "minutes from 1 to " + std::to_string(kMostIdleMinutes);
      if (!value) return Refuse("--idle needs a value: " + minutes);
      idle = WholeIn(*value, 1, kMostIdleMinutes);
      if (!idle) return Refuse("--idle takes " + minutes + ", not '" + *value + "'");
      continue;
    }
    if (name == "root") {
      if (inlineValue) return noValue();
      hackMode = true;
      continue;
    }
    if (name == "window-id") {
      // The window named here wins over -root and the environment, as the
      // frameworks' settings preview expects. The id is checked where it is
      // used, against the display: an id that names no window, or none at
      // all, ends the run with status 1.
      hackMode = true;
      hack.named = true;
      hack.windowId = nextValue().value_or("");
      continue;
    }
    bool known = false;
    if (name == "no-settings-file") {
      if (inlineValue) return noValue();
      hack.base = SettingsBase::kBuiltIn;
      known = true;
    }
    for (const FlagOption& flag : kFlagOptions) {
      if (name != flag.name) continue;
      if (inlineValue) return noValue();
      hack.overrides[flag.key] = flag.value;
      known = true;
    }
    for (const ValueOption& option : kValueOptions) {
      if (name != option.name) continue;
      const std::string written = "--" + std::string(option.name);
      std::optional<std::string> value = nextValue();
      if (!value) return Refuse(written + " needs a value: " + option.takes);
      std::optional<std::string> stored = option.check(*value);
      if (!stored) return Refuse(written + " takes " + option.takes + ", not '" + *value + "'");
      hack.overrides[option.key] = *stored;
      if (option.alsoOn != nullptr) hack.overrides[option.alsoOn] = "1";
      known = true;
    }
    if (!known) return Refuse("unknown option '" + argument + "'", true);
    if (firstSetting.empty()) firstSetting = argument;
  }
  // The full-screen saver, the preview and the dialog keep to the settings
  // file, which the options dialog alone writes.
  if (!firstSetting.empty() && !hackMode) {
    return Refuse("'" + firstSetting + "' is for hack mode only: give -root or --window-id too");
  }
  if (idle) {
    // The watcher starts the full-screen saver with the settings file, as
    // an idle runner would; it takes nothing else.
    if (arguments.size() != idleArguments) return Refuse("--idle MINUTES stands alone");
    Invocation watch = Answer(Invocation::Action::kIdle);
    watch.idleMinutes = *idle;
    return watch;
  }
  if (hackMode) run.hack = std::move(hack);
  return run;
}

Switch SwitchOf(const std::string& commandLine) {
  if (ContainsSwitch(commandLine, "/p")) return Switch::kPreview;
  if (ContainsSwitch(commandLine, "/c")) return Switch::kOptions;
  if (ContainsSwitch(commandLine, "/a")) return Switch::kPassword;
  return Switch::kNone;
}

platform::ProgramStart ProgramStartOf(const Invocation& invocation) {
  platform::ProgramStart start;
  start.commandLine = invocation.commandLine;
  if (invocation.hack) {
    start.canvas =
        invocation.hack->named ? platform::Canvas::kNamedWindow : platform::Canvas::kRootWindow;
  } else if (SwitchOf(invocation.commandLine) == Switch::kPreview) {
    start.canvas = platform::Canvas::kPreviewHost;
  }
  return start;
}

const char* Usage() {
  static const std::string text =
      std::string() +
      "Usage: vexlar [/s | /c | /p ID | /a ID]\n"
      "       vexlar -root | --window-id ID  [SETTING OPTION...]\n"
      "       vexlar --idle MINUTES\n"
      "       vexlar --help | --version\n"
      "\n"
      "A sprite-animation screen saver.\n"
      "\n"
      "  /s, no switch    the full-screen saver on every monitor; ends at the first\n"
      "                   key press or mouse click\n"
      "  /c               the options dialog\n"
      "  /p ID            the live preview inside window ID (decimal or 0x hex)\n"
      "  /a ID            the password mode, as a saver framework starts it: says\n"
      "                   that the desktop's own screen lock keeps passwords (/a\n"
      "                   alone first shows an \"Error Changing Password.\" box)\n"
      "  -root            hack mode: draw into the window in XSCREENSAVER_WINDOW,\n"
      "                   else the root window, as saver frameworks run it\n"
      "                   (on Wayland, with no XSCREENSAVER_WINDOW: a moving\n"
      "                   wallpaper on every output's background)\n"
      "  --window-id ID   hack mode in window ID (decimal or 0x hex)\n"
      "  --idle MINUTES   stay running and start the full-screen saver after\n"
      "                   MINUTES (1 to " +
      std::to_string(kMostIdleMinutes) +
      ") without input, again and again\n"
      "  -h, --help       this text\n"
      "  --version        the program's name and version\n"
      "\n"
      "Setting options, for hack mode only: each one changes one setting of the\n"
      "settings file for this run.\n"
      "  --images N|all       image N, or all eight: 1 Rotating Leaf, 2 Rotating\n"
      "                       Plant, 3 Prisoned Leaf, 4 Leaf Sphere, 5 Vexlar Flag,\n"
      "                       6 Vexlar Crystal Ball, 7 Vexlar For Liberty,\n"
      "                       8 Burnin' 420\n"
      "  --count N            the number of images, 1 to 8\n"
      "  --synchronize        all images turn in step\n"
      "  --trails             the images leave trails\n"
      "  --centered           one image, standing still in the middle\n"
      "  --background NAME    leaves (Pot Leaves), alien (Alien Head), skulls\n"
      "                       (Skulls) or black (Solid Black)\n"
      "  --speed MS           milliseconds per frame, " +
      SpeedRange(" (fast) to ") +
      " (slow)\n"
      "  --message TEXT       show TEXT at the bottom of the screen\n"
      "  --no-synchronize, --no-trails, --no-centered, --no-message\n"
      "                       turn that setting off\n"
      "  --no-settings-file   leave the settings file aside: the options given, on\n"
      "                       the built-in defaults (XScreenSaver's Settings page)\n"
      "Options also take one dash (-count 3) and a value after \"=\" (--count=3).\n"
      "\n"
      "Settings: $XDG_CONFIG_HOME/vexlar/Orvane.ini (normally ~/.config/vexlar),\n"
      "written by the options dialog.\n"
      "More in the manual: man vexlar\n";
  return text.c_str();
}

}  // namespace vx

// Start-up: one mode per run, chosen by the switch on the command line.
#include <algorithm>
#include <cctype>

#include "app/starter.h"
#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "platform/saver_system.h"

namespace vx {

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ASCII only: the switches are ASCII, and the user's locale must not decide
// whether "/I" reads as "/i".
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return text;
}

bool Contains(const std::string& commandLine, const char* switchText) {
  return Lower(commandLine).find(switchText) != std::string::npos;
}

}  // namespace

Starter::Starter(platform::Platform& platform)
    : platform(platform),
      modes{static_cast<void (*)(Starter&)>(RunPreview), RunConfig, ChangePassword, StartSaver} {}

void Main(Starter& s) {
  const std::string raw = s.platform.CommandLine();
  s.commandLine = Lower(TrimBlanks(raw));
  // A framework's hack takes no lock and shows no window of its own.
  if (s.hack) {
    RunHack(s, *s.hack);
    return;
  }
  s.displayProperties = s.platform.System().DisplayPropertiesOpen();
  // Where the system runs a saver with no argument to configure it, an
  // empty command line is the options dialog's.
  const bool options = s.commandLine.empty() &&
                       s.platform.EmptyCommandLineMeans() == platform::EmptyCommandLine::kOptions;
  // Only the full-screen saver takes the lock, with or without its switch:
  // the options and the preview never keep a saver from starting, and two
  // full-screen savers on one display are never right.
  const bool fullScreen =
      !options && !Contains(raw, "/p") && !Contains(raw, "/c") && !Contains(raw, "/a");
  if (fullScreen && !s.displayProperties && !s.platform.TakeInstanceLock()) s.platform.End();
  // Nothing may show a box over an open desktop while its user is away.
  if (fullScreen) s.platform.CoverMonitors();

  s.platform.Randomness().Randomize();
  GetData(s.platform, s.settings);

  if (Contains(raw, "/p")) {
    s.modes.runPreview(s);
  } else if (options || Contains(raw, "/c")) {
    s.modes.runConfig(s);
  } else if (Contains(raw, "/a")) {
    s.modes.changePassword(s);
  } else {
    s.modes.startSaver(s);
  }
}

void ChangePassword(Starter& s) {
  s.run.runMode = 3;
  const std::string raw = s.platform.CommandLine();
  platform::Guard(s.platform, "Error Changing Password.", [&] {
    s.passwordOwner = platform::RoundToInt32(raw.size() > 3 ? raw.substr(3) : std::string());
  });
  platform::Guard(s.platform, "Error Changing Password.",
                  [&] { s.platform.System().ChangePassword(s.passwordOwner.value_or(0)); });
}

void RunPreview(Starter& s) {
  RunPreview(s.platform, s.run, s.settings, s.commandLine, s.preview, [&s] { CleanUp(s); });
}

}  // namespace vx

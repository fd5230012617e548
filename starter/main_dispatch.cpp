// Start-up: one mode per run, chosen by the switch on the command line.
#include <algorithm>
#include <cctype>

#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/windows_only.h"
#include "starter/starter.h"

namespace vx {

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // Without this test, an all-blank line would make substr throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// switchText must be lower case, since only the command line is lowered.
bool Contains(const std::string& commandLine, const char* switchText) {
  return Lower(commandLine).find(switchText) != std::string::npos;
}

}  // namespace

Starter::Starter()
    : modes{RunPreview, RunConfig, ChangePassword, StartSaver} {}

void Main(Starter& s) {
  const std::string raw = platform::GetCommandLine();
  s.commandLine = Lower(TrimBlanks(raw));
  s.switchText = s.commandLine.substr(0, 2);
  s.displayProperties = platform::FindWindowA(nullptr, "Display Properties");
  bool another = platform::PreviousInstance();
  // A second saver start ends here, before the settings are read, unless a Display Properties
  // window is open.
  if (s.switchText == "/s" && s.displayProperties == 0 && another) platform::End();

  platform::Randomize();
  GetData(s);

  // Switches are searched for in the whole line and the first test that matches wins, so "/c /p"
  // runs the preview. A line with none of the three starts the saver.
  if (Contains(raw, "/p")) {
    s.modes.runPreview(s);
  } else if (Contains(raw, "/c")) {
    s.modes.runConfig(s);
  } else if (Contains(raw, "/a")) {
    s.modes.changePassword(s);
  } else {
    s.modes.startSaver(s);
  }
}

void ChangePassword(Starter& s) {
  s.runMode = 3;
  const std::string raw = platform::GetCommandLine();
  platform::Guard("Error Changing Password.", [&] {
    // Skips the switch and the blank after it: "/a 1234" gives 1234.
    s.passwordOwner = platform::CLng(raw.size() > 3 ? raw.substr(3) : std::string());
  });
  platform::Guard("Error Changing Password.", [&] {
    // Runs even if the number could not be read; an owner never set counts as 0.
    platform::PwdChangePasswordA("SCRSAVE", s.passwordOwner.value_or(0), 0, 0);
  });
}

}  // namespace vx

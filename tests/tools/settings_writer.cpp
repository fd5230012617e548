// A stand-in for a program that keeps saving its settings, for the crash
// tests: it writes keys key_0 ... key_<n-1> of the settings file, one after
// another, through the program's own settings store, each holding the number
// of the round that wrote it, round after round until it is killed. It goes
// on from the rounds an earlier (killed) writer finished, so the numbers in
// the file only ever grow.
//
//   settings_writer KEYS            writes rounds until killed
//   settings_writer KEYS VALUE      writes every key once with VALUE and exits
//
// The settings file is the program's own ($XDG_CONFIG_HOME/vexlar/Orvane.ini).
// A failed write shows the program's error box, which without a display is
// printed on standard error; the one-shot form then exits with status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/null/null_platform.h"
#include "platform/formats/number.h"
#include "state/settings.h"

namespace {

std::string Key(int i) { return "key_" + std::to_string(i); }

// Prints the boxes shown since the last look; true when there were any.
bool ReportBoxes(vx::platform::NullPlatform& platform) {
  for (const auto& box : platform.boxes) {
    std::fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.substr(0, box.text.find('\r')).c_str());
  }
  const bool any = !platform.boxes.empty();
  platform.boxes.clear();
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: settings_writer KEYS [VALUE]\n");
    return 2;
  }
  const int keys = std::atoi(argv[1]);
  vx::platform::NullPlatform platform;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config == nullptr || config[0] != '/') {
    std::fprintf(stderr, "settings_writer: XDG_CONFIG_HOME must name a folder\n");
    return 2;
  }
  platform.settingsDirectory = std::filesystem::path(config) / "vexlar";
  const std::filesystem::path file = vx::SettingsFile(platform);
  if (argc == 3) {
    for (int i = 0; i < keys; ++i) vx::WriteIni(platform, file, vx::kSettingsSection, Key(i), argv[2]);
    return ReportBoxes(platform) ? 1 : 0;
  }
  // The first key is always written first, so it holds the newest round.
  long round = static_cast<long>(
      vx::platform::LeadingNumber(vx::ReadIni(platform, file, vx::kSettingsSection, Key(0))));
  for (;;) {
    ++round;
    for (int i = 0; i < keys; ++i) {
      vx::WriteIni(platform, file, vx::kSettingsSection, Key(i), std::to_string(round));
    }
    ReportBoxes(platform);
  }
}

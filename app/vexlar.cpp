// The program: the usage and version options, then one Starter for the
// whole run, handed to Main inside the toolkit.
#include <cstdio>
#include <cstring>

#include "app/starter.h"
#include "platform/program.h"

#ifndef VEXLAR_VERSION
#define VEXLAR_VERSION "1.00"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: vexlar [/s | /c | /p ID | /a]\n"
    "       vexlar -root | -window-id ID\n"
    "\n"
    "A sprite-animation screen saver.\n"
    "\n"
    "  /s, no switch    the full-screen saver on every monitor; ends at the first\n"
    "                   key press or mouse click\n"
    "  /c               the options dialog\n"
    "  /p ID            the live preview inside window ID (decimal or 0x hex)\n"
    "  /a               says that the desktop's own screen lock keeps passwords\n"
    "  -root            draw into the window in XSCREENSAVER_WINDOW, else the root\n"
    "                   window, as saver frameworks run it\n"
    "  -window-id ID    draw into window ID (decimal or 0x hex)\n"
    "  -h, --help       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/vexlar/Orvane.ini (normally ~/.config/vexlar),\n"
    "written by the options dialog.\n";

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (Is(argv[1], "--help") || Is(argv[1], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && Is(argv[1], "--version")) {
    std::printf("%s %s\n", vx::platform::ProgramTitle().c_str(), VEXLAR_VERSION);
    return 0;
  }
  return vx::platform::RunProgram(argc, argv, [](vx::platform::Platform& platform) {
    // Never destroyed: the program ends from inside the event loop with the
    // run's windows still up.
    auto* starter = new vx::Starter(platform);
    vx::Main(*starter);
  });
}

// The program's start on Linux: the display, the platform, the signals that
// end a run, then the loop until the last window goes.
#include <cstdio>

#include "platform/posix/linux_platform.h"
#include "platform/posix/signals.h"
#include "platform/program.h"
#include "platform/x11/x11_display.h"

namespace vx::platform {

bool ChecksDashOptions() { return true; }

int RunProgram(int argc, char** argv, const std::function<void(Platform&)>& main) {
  EventLoop loop;
  std::unique_ptr<X11Display> display = X11Display::Open(loop);
  if (!display) return 1;
  X11Display* x11 = display.get();
  LinuxPlatform::Options options;
  for (int i = 1; i < argc; ++i) options.commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  LinuxPlatform platform(std::move(options), loop, std::move(display));
  x11->connectionLost = [&platform] {
    // The X server went (the session ended): nothing is left to draw on.
    std::fprintf(stderr, "vexlar: the connection to the display was lost\n");
    platform.End(1);
  };
  RouteEndSignals(loop, [&platform] {
    if (platform.terminateAction) platform.RunHandler(platform.terminateAction);
    // Whatever the action did, a signal to end means the end.
    platform.End();
  });
  main(platform);
  // The program lives while one of its windows is loaded.
  if (platform.OpenWindows() == 0) platform.End();
  loop.Run();
  platform.End();
}

}  // namespace vx::platform

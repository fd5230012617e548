// The program's start on Linux: the display, the platform, the signals that
// end a run, then the loop until the last window goes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/posix/signals.h"
#include "platform/program.h"
#include "platform/wayland/wayland_display.h"
#include "platform/x11/x11_display.h"

namespace vx::platform {

namespace {

// The modes that draw into another program's X window: the preview (/p)
// and hack mode. Wayland has no such windows; -root with no window named by
// a framework is wallpaper mode there, on the desktop's background.
const char* ForeignWindowMode(Canvas canvas) {
  switch (canvas) {
    case Canvas::kNamedWindow:
      return "hack mode";
    case Canvas::kRootWindow:
      return std::getenv("XSCREENSAVER_WINDOW") != nullptr ? "hack mode" : nullptr;
    case Canvas::kPreviewHost:
      return "the preview (/p)";
    case Canvas::kOwnWindows:
      break;
  }
  return nullptr;
}

}  // namespace

bool ChecksDashOptions() { return true; }

int RunProgram(const ProgramStart& start, const std::function<void(Platform&)>& main) {
  EventLoop loop;
  X11Display* x11Driver = nullptr;
  std::unique_ptr<Display> display;
  std::function<void(std::function<void()>)> onConnectionLost;
  WaylandDisplay* keyboardOwner = nullptr;
  // A Wayland compositor carries the saver itself (on layer-shell, else in
  // full-screen windows); X11, and so Xwayland, only serves when there is
  // no Wayland connection, or one with no shell to show the saver in.
  std::string noShell;
  bool unreachable = false;
  if (std::unique_ptr<WaylandDisplay> wayland =
          WaylandDisplay::Open(loop, &noShell, &unreachable)) {
    if (const char* mode = ForeignWindowMode(start.canvas)) {
      std::fprintf(stderr,
                   "vexlar: %s draws into an X11 window, and this Wayland session has none "
                   "to give\n",
                   mode);
      return 1;
    }
    WaylandDisplay* driver = wayland.get();
    keyboardOwner = driver;
    onConnectionLost = [driver](std::function<void()> lost) {
      driver->connectionLost = std::move(lost);
    };
    display = std::move(wayland);
  } else {
    // The user means the Wayland session: why it failed comes first,
    // whatever X11 then does.
    if (unreachable) {
      std::fprintf(stderr, "vexlar: the Wayland connection failed: %s\n", noShell.c_str());
      noShell.clear();
    }
    std::unique_ptr<X11Display> x11 = X11Display::Open(loop);
    if (!x11) {
      if (!noShell.empty()) std::fprintf(stderr, "vexlar: and on Wayland %s\n", noShell.c_str());
      return 1;
    }
    X11Display* driver = x11.get();
    onConnectionLost = [driver](std::function<void()> lost) {
      driver->connectionLost = std::move(lost);
    };
    x11Driver = driver;
    display = std::move(x11);
  }
  LinuxPlatform::Options options;
  options.commandLine = start.commandLine;
  LinuxPlatform platform(std::move(options), std::move(display));
  if (!noShell.empty()) {
    platform.fullScreenNote =
        "vexlar: " + noShell + ", so the saver runs through Xwayland and covers X11 windows only";
  }
  onConnectionLost([&platform] {
    // The display server went (the session ended): nothing is left to draw on.
    std::fprintf(stderr, "vexlar: the connection to the display was lost\n");
    platform.End(1);
  });
  // A key or click on the cover, before any scene shows, ends the run as
  // one on the scenes does.
  if (x11Driver != nullptr) x11Driver->coverTouched = [&platform] { platform.End(); };
  auto endRun = [&platform] {
    if (platform.terminateAction) platform.RunHandler(platform.terminateAction);
    // Whatever the action did, a signal to end means the end.
    platform.End();
  };
  RouteEndSignals(loop, endRun);
  // A locker that takes the keyboard from the scenes ends the run as a
  // signal would: the lock, not the scene, is what the user must see.
  if (keyboardOwner != nullptr) keyboardOwner->keyboardTaken = endRun;
  main(platform);
  // The program lives while one of its windows is loaded.
  if (platform.OpenWindows() == 0) platform.End();
  platform.End(loop.Run() ? 0 : 1);
}

}  // namespace vx::platform

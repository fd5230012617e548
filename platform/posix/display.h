// A display server as the saver's display path sees it: the windows it
// draws in (full-screen over each monitor, embedded in another program's
// window, another program's window itself), the monitors, their power, the
// pointer. One driver per kind of server (X11, Wayland), all on the one event
// loop; the dialogs come from the toolkit (dialogs.h), not from here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_system.h"

namespace vx::platform {

class Display {
 public:
  virtual ~Display() = default;

  // The display's name for the instance lock: one name per display, however
  // the user spelt it.
  virtual std::string LockName() const = 0;
  // The name of the toolkit's platform plugin for this server ("xcb").
  virtual const char* ToolkitPlatform() const = 0;

  // As Platform::Monitors, OnMonitorsChanged and DisplayAsleep.
  virtual std::vector<Rect> Monitors() = 0;
  virtual void OnMonitorsChanged(std::function<void()> action) = 0;
  virtual bool Asleep() = 0;

  // Full-screen and embedded windows; another program's window.
  virtual std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) = 0;
  virtual std::unique_ptr<NativeView> CreateView(intptr_t window, ViewEvents& events) = 0;
  // As WindowSystem::CreateBackground.
  virtual std::unique_ptr<NativeView> CreateBackground(int index, ViewEvents& events) {
    (void)index;
    (void)events;
    return nullptr;
  }
  virtual Rect PrimaryMonitor() = 0;
  // As Platform::NewSurface.
  virtual Surface NewSurface(int width, int height) { return Surface::Blank(width, height); }
  virtual void SetCursorVisible(bool visible) = 0;
  virtual std::optional<Rect> ForeignWindowSize(intptr_t window) = 0;
  virtual intptr_t RootWindow() = 0;

  // Covers every monitor in black at once, before anything of the run can
  // show a box: a saver starts while its user is away, and must not leave
  // their screen open behind a box. The full-screen windows take the cover's
  // place when they show.
  virtual void Cover() = 0;
  // True while full-screen windows (or the cover) are up: a box must then
  // stand above them.
  virtual bool Covered() const = 0;
  // A box is about to show above the full-screen windows: they let go of
  // the keyboard and pointer, show the pointer and stay below the box,
  // until the box has gone and TakeInputBack.
  virtual void LendInput() = 0;
  virtual void TakeInputBack() = 0;
  // Shows a box with an OK button above the full-screen windows in the
  // driver's own way, where the toolkit's windows cannot stand above them
  // (Wayland's overlay layer); returns once it has been answered, the scenes
  // going on under it. False: the toolkit shows boxes here.
  virtual bool ShowBoxAbove(const std::string& text, const std::string& title) {
    (void)text;
    (void)title;
    return false;
  }
};

}  // namespace vx::platform

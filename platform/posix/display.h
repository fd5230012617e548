// A display server's driver (X11, Wayland): the window system of the Linux
// backend. Its own windows are the saver's display path (full-screen over
// each monitor, embedded in another program's window, another program's
// window itself); its dialogs and boxes come from the toolkit on the same
// server (dialog_module.h), and its timers from the one event loop its
// connection is handled on. Beyond the windows, what only the Linux
// platform asks of it: the monitors, their power, the cover, and the
// keyboard and pointer lent to a box.
//
// This folder holds what the Linux backend's parts share: the event loop
// (event_loop.h), signals, the instance lock, modules and the dialogs'
// module (dialog_module.h), the saver services, pictures (gdk-pixbuf, loaded
// when needed), the message text (text_freetype.h), and the system's file
// operations, settings folder and data folder.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/dialog_module.h"
#include "platform/posix/event_loop.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class Display : public WindowSystem {
 public:
  // The display's name for the instance lock: one name per display, however
  // the user spelt it.
  virtual std::string LockName() const = 0;

  // As Platform::Monitors, OnMonitorsChanged and DisplayAsleep.
  virtual std::vector<Rect> Monitors() = 0;
  virtual void OnMonitorsChanged(std::function<void()> action) = 0;
  virtual bool Asleep() = 0;
  // As Platform::NewSurface.
  virtual Surface NewSurface(int width, int height) { return Surface::Blank(width, height); }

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

  // WindowSystem: the timers are the loop's.
  TimerId StartTimer(int milliseconds, std::function<void()> tick) override {
    return loop.StartTimer(milliseconds, std::move(tick));
  }
  void StopTimer(TimerId id) override { loop.StopTimer(id); }
  // The primary monitor; once the toolkit is loaded, in its coordinates,
  // which dialogs are moved in.
  Rect PrimaryScreen() override {
    if (DialogToolkit* toolkit = dialogs.Loaded()) return toolkit->PrimaryScreen();
    return Monitors().front();
  }

  // The loop the connection's events are handled on.
  EventLoop& loop;
  // The dialogs' and boxes' toolkit on this server.
  DialogModule dialogs;

 protected:
  // toolkitPlatform: the toolkit's name for this kind of server ("xcb").
  Display(EventLoop& loop, const char* toolkitPlatform)
      : loop(loop), dialogs(loop, toolkitPlatform) {}
};

}  // namespace vx::platform

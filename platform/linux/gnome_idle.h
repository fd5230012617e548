// Idle notices on GNOME: mutter offers no Wayland idle protocol, but its
// org.gnome.Mutter.IdleMonitor on the session bus fires a watch after a
// stretch without input (AddIdleWatch) and at the next input after it
// (AddUserActiveWatch). It honours the session's idle inhibitors (a video
// playing keeps the user active).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/event_loop.h"

namespace vx::platform {

class GnomeIdleWatch {
 public:
  // Watches the session bus's idle monitor: idle runs on the loop after
  // `milliseconds` without input, resumed at the next input after it, lost
  // when the bus goes (the session ended). Null, with the reason in *why,
  // when there is no session bus or no idle monitor on it.
  static std::unique_ptr<GnomeIdleWatch> Open(EventLoop& loop, int milliseconds,
                                              std::function<void()> idle,
                                              std::function<void()> resumed,
                                              std::function<void()> lost, std::string* why);
  ~GnomeIdleWatch();
  GnomeIdleWatch(const GnomeIdleWatch&) = delete;
  GnomeIdleWatch& operator=(const GnomeIdleWatch&) = delete;

 private:
  struct Bus;
  GnomeIdleWatch(EventLoop& loop, std::unique_ptr<Bus> bus);
  void Heard();

  EventLoop& loop_;
  std::unique_ptr<Bus> bus_;
  std::function<void()> idle_, resumed_, lost_;
};

// The watch lives in a module of its own (vexlar-gnome-idle.so), whose
// entry points are looked up by these names; the program opens it through
// OpenGnomeIdleWatch, and never calls the class above directly.
extern "C" {
using OpenGnomeIdleFunction = GnomeIdleWatch* (*)(EventLoop& loop, int milliseconds,
                                                  std::function<void()> idle,
                                                  std::function<void()> resumed,
                                                  std::function<void()> lost, std::string* why);
using CloseGnomeIdleFunction = void (*)(GnomeIdleWatch* watch);
}
inline constexpr const char* kOpenGnomeIdle = "vx_open_gnome_idle";
inline constexpr const char* kCloseGnomeIdle = "vx_close_gnome_idle";

using GnomeIdleHandle = std::unique_ptr<GnomeIdleWatch, CloseGnomeIdleFunction>;

// GnomeIdleWatch::Open through the module: null, with the reason in *why,
// when the module cannot be loaded or there is no monitor. The idle watcher.
GnomeIdleHandle OpenGnomeIdleWatch(EventLoop& loop, int milliseconds, std::function<void()> idle,
                                   std::function<void()> resumed, std::function<void()> lost,
                                   std::string* why);

}  // namespace vx::platform

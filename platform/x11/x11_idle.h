// The X server's idle time for the idle watcher, from its screen-saver
// extension (MIT-SCREEN-SAVER), on a connection of its own: asked for as
// often as it could change the answer, and not in between.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/event_loop.h"

namespace vx::platform {

class X11IdleWatch {
 public:
  // Watches the display DISPLAY names for `milliseconds` without input.
  // Nothing, with the reason in *why, when there is no display or it tells
  // no idle time.
  static std::unique_ptr<X11IdleWatch> Open(EventLoop& loop, int milliseconds, std::string* why);
  ~X11IdleWatch();
  X11IdleWatch(const X11IdleWatch&) = delete;
  X11IdleWatch& operator=(const X11IdleWatch&) = delete;

  // idle runs once the user has been idle that long, resumed at the input
  // that follows; lost when the connection to the server breaks.
  std::function<void()> idle, resumed, lost;

  // The first question to the server; the rest follow on their own.
  void Start() { Check(); }

 private:
  X11IdleWatch(EventLoop& loop, xcb_connection_t* c, int milliseconds);
  void Pump();
  void Lose();
  void Check();

  EventLoop& loop_;
  xcb_connection_t* c_;
  int64_t wait_;
  bool idleNow_ = false;
  EventLoop::TimerId timer_ = 0;
};

}  // namespace vx::platform

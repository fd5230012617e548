#include "platform/x11/x11_idle.h"

#include <xcb/screensaver.h>

#include <algorithm>
#include <cstdlib>

namespace vx::platform {

namespace {

// How often the X server is asked again once the user is idle, to notice
// the input that follows.
constexpr int kResumeCheckMilliseconds = 1000;

}  // namespace

std::unique_ptr<X11IdleWatch> X11IdleWatch::Open(EventLoop& loop, int milliseconds,
                                                 std::string* why) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    *why = "there is no display to watch";
    return nullptr;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (extension == nullptr || !extension->present) {
    xcb_disconnect(c);
    *why = "this X server tells no idle time (it has no MIT-SCREEN-SAVER extension)";
    return nullptr;
  }
  return std::unique_ptr<X11IdleWatch>(new X11IdleWatch(loop, c, milliseconds));
}

X11IdleWatch::X11IdleWatch(EventLoop& loop, xcb_connection_t* c, int milliseconds)
    : loop_(loop), c_(c), wait_(milliseconds) {
  // Between two checks the watcher asks nothing, but a server that goes
  // away makes its connection readable: the end is noticed at once, not at
  // the next check minutes later.
  loop_.Watch(xcb_get_file_descriptor(c_), [this] { Pump(); });
}

X11IdleWatch::~X11IdleWatch() {
  if (timer_ != 0) loop_.StopTimer(timer_);
  loop_.Unwatch(xcb_get_file_descriptor(c_));
  xcb_disconnect(c_);
}

void X11IdleWatch::Pump() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) free(event);
  if (xcb_connection_has_error(c_) != 0) Lose();
}

void X11IdleWatch::Lose() {
  if (timer_ != 0) loop_.StopTimer(timer_);
  timer_ = 0;
  loop_.Unwatch(xcb_get_file_descriptor(c_));
  if (lost) lost();
}

void X11IdleWatch::Check() {
  if (timer_ != 0) loop_.StopTimer(timer_);
  timer_ = 0;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&free)> info(
      xcb_screensaver_query_info_reply(c_, xcb_screensaver_query_info(c_, screen->root), nullptr),
      &free);
  if (!info) {
    Lose();
    return;
  }
  const int64_t idleFor = info->ms_since_user_input;
  int next = 0;
  if (idleFor >= wait_) {
    if (!idleNow_) {
      idleNow_ = true;
      idle();
    }
    next = kResumeCheckMilliseconds;
  } else {
    if (idleNow_) {
      idleNow_ = false;
      resumed();
    }
    // Nothing can change before the rest of the wait has passed.
    next = static_cast<int>(wait_ - idleFor);
  }
  timer_ = loop_.StartTimer(std::max(next, 10), [this] { Check(); });
}

}  // namespace vx::platform

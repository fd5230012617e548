// The entry points of the GNOME idle module.
#include <utility>

#include "platform/linux/gnome_idle.h"

extern "C" {

// Both functions sit in an extern "C" block, so their names stay unmangled and can be looked up by
// plain string.
__attribute__((visibility("default"))) vx::platform::GnomeIdleWatch* vx_open_gnome_idle(
    vx::platform::EventLoop& loop, int milliseconds, std::function<void()> idle,
    std::function<void()> resumed, std::function<void()> lost, std::string* why) {
  // release() gives up the unique_ptr's ownership: the caller gets a raw pointer, null if Open
  // gave none, and must end it through vx_close_gnome_idle.
  return vx::platform::GnomeIdleWatch::Open(loop, milliseconds, std::move(idle),
                                            std::move(resumed), std::move(lost), why)
      .release();
}

__attribute__((visibility("default"))) void vx_close_gnome_idle(
    vx::platform::GnomeIdleWatch* watch) {
  delete watch;
}
}

// Idle notices on Wayland: ext-idle-notify-v1 where the compositor offers
// it, else KDE's org_kde_kwin_idle (the only one sway 1.7 has). Both honour
// idle inhibitors (a playing video keeps the user "active").
#pragma once

#include <functional>

#include "platform/wayland/protocols.h"

namespace vx::platform {

class IdleWatch {
 public:
  IdleWatch(std::function<void()> idle, std::function<void()> resumed);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

  // idle runs after that long without input on the seat, resumed at the
  // next input after it.
  void Watch(ext_idle_notifier_v1* notifier, wl_seat* seat, int milliseconds);
  void Watch(org_kde_kwin_idle* idle, wl_seat* seat, int milliseconds);

 private:
  std::function<void()> idle_, resumed_;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
};

}  // namespace vx::platform

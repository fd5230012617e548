/*
 * Turns the compositor's idle and resumed events into two callbacks, over whichever of two
 * protocols is offered. WatchIdle picks the protocol and the seat, then hands a new IdleWatch to
 * the display, which keeps it. From then on the events reach the callbacks through the watch's
 * address.
 */
#include "platform/wayland/wayland_idle.h"

#include <memory>
#include <utility>

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

IdleWatch::IdleWatch(std::function<void()> idle, std::function<void()> resumed)
    : idle_(std::move(idle)), resumed_(std::move(resumed)) {}

// Destroying the proxy ends its events, which would otherwise arrive with a dangling pointer. Only
// the protocol that was used has one.
IdleWatch::~IdleWatch() {
  if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
  if (timeout_ != nullptr) org_kde_kwin_idle_timeout_release(timeout_);
}

// Call once per object, with both callbacks set, as they run unchecked. A negative time wraps in
// the cast: -1 becomes 4294967295 ms, about 49 days.
void IdleWatch::Watch(ext_idle_notifier_v1* notifier, wl_seat* seat, int milliseconds) {
  notification_ = ext_idle_notifier_v1_get_idle_notification(
      notifier, static_cast<uint32_t>(milliseconds), seat);
  // Static because libwayland keeps the pointer to the listener, not a copy.
  static const ext_idle_notification_v1_listener kListener{
      [](void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->idle_(); },
      [](void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->resumed_(); }};
  ext_idle_notification_v1_add_listener(notification_, &kListener, this);
}

void IdleWatch::Watch(org_kde_kwin_idle* idle, wl_seat* seat, int milliseconds) {
  timeout_ = org_kde_kwin_idle_get_idle_timeout(idle, seat, static_cast<uint32_t>(milliseconds));
  static const org_kde_kwin_idle_timeout_listener kListener{
      [](void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleWatch*>(data)->idle_(); },
      [](void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleWatch*>(data)->resumed_(); }};
  org_kde_kwin_idle_timeout_add_listener(timeout_, &kListener, this);
}

bool WaylandDisplay::WatchIdle(int milliseconds, std::function<void()> idle,
                               std::function<void()> resumed) {
  if (idleNotifier == nullptr && kdeIdle == nullptr) return false;
  const std::vector<wl_seat*> seats = Seats();
  // Also false without a seat, since both protocols watch one.
  if (seats.empty()) return false;
  // The user's seat: a desktop has one.
  auto watch = std::make_unique<IdleWatch>(std::move(idle), std::move(resumed));
  if (idleNotifier != nullptr) {
    watch->Watch(idleNotifier, seats.front(), milliseconds);
  } else {
    watch->Watch(kdeIdle, seats.front(), milliseconds);
  }
  // The vector may grow, but the watch stays at the address its listener holds.
  idleWatches_.push_back(std::move(watch));
  // Requests wait in the client's buffer, so the watch starts only once they are sent.
  wl_display_flush(connection);
  return true;
}

}  // namespace vx::platform

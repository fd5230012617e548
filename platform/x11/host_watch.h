// Foreign windows the program draws in or lives inside, watched for their
// end, their size and their exposure.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx::platform {

// Hears the DestroyNotify, ConfigureNotify and Expose events of foreign
// windows on the toolkit's connection.
class HostWatch : public QAbstractNativeEventFilter {
 public:
  struct Host {
    intptr_t window = 0;
    std::function<void()> destroyed;
    std::function<void(int, int)> resized;
    std::function<void()> exposed;
    int width = -1, height = -1;
  };

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_DESTROY_NOTIFY) {
      auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      for (Host& host : hosts) {
        if (host.window == static_cast<intptr_t>(destroyed->window) && host.destroyed) {
          QTimer::singleShot(0, [run = host.destroyed] { run(); });
        }
      }
    } else if (kind == XCB_EXPOSE) {
      auto* exposed = reinterpret_cast<xcb_expose_event_t*>(event);
      // The last of a series of exposures repaints the whole window once.
      if (exposed->count != 0) return false;
      for (Host& host : hosts) {
        if (host.window == static_cast<intptr_t>(exposed->window) && host.exposed) {
          QTimer::singleShot(0, [run = host.exposed] { run(); });
        }
      }
    } else if (kind == XCB_CONFIGURE_NOTIFY) {
      auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      for (Host& host : hosts) {
        if (host.window != static_cast<intptr_t>(configured->window) || !host.resized) continue;
        if (configured->width == host.width && configured->height == host.height) continue;
        host.width = configured->width;
        host.height = configured->height;
        QTimer::singleShot(0, [run = host.resized, w = host.width, h = host.height] { run(w, h); });
      }
    }
    return false;
  }

  Host& Of(intptr_t window) {
    for (Host& host : hosts) {
      if (host.window == window) return host;
    }
    hosts.push_back({window, {}, {}, {}, -1, -1});
    return hosts.back();
  }

  std::vector<Host> hosts;
};

// Adds the events to those this client already hears from the window; a
// plain change would replace them (the toolkit listens to the root window).
void ListenTo(xcb_connection_t* connection, xcb_window_t window, uint32_t events);

}  // namespace vx::platform

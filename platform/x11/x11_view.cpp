#include "platform/x11/x11_view.h"

#include <cstdio>
#include <cstdlib>

#include "platform/x11/presenter.h"
#include "platform/x11/x11_display.h"

namespace vx::platform {

X11View::X11View(X11Display& display, xcb_window_t window, ViewEvents& events)
    : display_(display), window_(window), events_(events) {
  // Its end, its size and its exposures come to us; its input stays with
  // whoever made it.
  display_.Route(window_, [this](const xcb_generic_event_t& e) { Handle(e); });
  display_.Listen(window_, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE);
  presenter_ = std::make_unique<Presenter>(display_.connection, window_, display_.segments());
  if (!presenter_->Usable()) {
    std::fprintf(stderr, "vexlar: window 0x%x has %s\n", static_cast<unsigned>(window_),
                 presenter_->Format().Why().c_str());
  }
}

X11View::~X11View() {
  display_.Forget(window_);
  presenter_.reset();
  xcb_flush(display_.connection);
}

std::optional<Rect> X11View::Size() const {
  if (!presenter_->Usable()) return std::nullopt;
  xcb_connection_t* c = display_.connection;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr), &free);
  if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
  return Rect{0, 0, geometry->width, geometry->height};
}

void X11View::Present(Surface& image) {
  if (!presenter_->Usable()) return;
  presenter_->Adopt(image);
  const bool fresh = presented_ != &image;
  presented_ = &image;
  std::vector<Rect> damage = image.TakeDamage();
  if (fresh) damage = {image.Bounds()};
  presenter_->Put(image, damage);
}

void X11View::Clear() {
  // A framework's window is the framework's to clear or destroy; the root
  // window would keep the last frame for good.
  if (window_ != display_.screen->root || presented_ == nullptr) return;
  xcb_connection_t* c = display_.connection;
  xcb_clear_area(c, 0, window_, 0, 0, 0, 0);
  // Asked and answered before the program ends: a server may drop what a
  // client that has gone still had in its queue.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void X11View::Handle(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) {
        events_.Destroyed();
      }
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configured.window != window_) break;
      if (configured.width == width_ && configured.height == height_) break;
      width_ = configured.width;
      height_ = configured.height;
      events_.Resized(width_, height_);
      break;
    }
    case XCB_EXPOSE: {
      const auto& exposed = reinterpret_cast<const xcb_expose_event_t&>(event);
      // The last of a series of exposures repaints the whole window once.
      if (exposed.count == 0 && presented_ != nullptr) {
        presenter_->Put(*presented_, {presented_->Bounds()});
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace vx::platform

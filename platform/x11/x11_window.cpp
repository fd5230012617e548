/*
 * Shows images in an X11 window of one of two kinds: one laid over a whole monitor, or a child
 * inside another program's window. Show creates the first and EmbedInto the second, and until then
 * window_ is 0 and most calls only record what they are given. Once routed through the display,
 * server events reach Handle, which turns them into WindowEvents calls and undoes unmapping or
 * moving by others. Present remembers the last image by address, so that Expose can repaint from
 * it. wanted_ holds what the caller asked for, mapped_ what is known of the server's state.
 */
#include "platform/x11/x11_window.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/x11/presenter.h"
#include "platform/x11/x11_display.h"

namespace vx::platform {

namespace {

// The pointer's buttons that click; the wheel's turns come as buttons 4 to
// 7 and are no clicks.
bool Clicks(uint8_t button) { return button <= 3 || button >= 8; }

}  // namespace

X11Window::X11Window(X11Display& display, FormKind kind, WindowEvents& events)
    : display_(display), kind_(kind), events_(events) {}

// The routes are forgotten before the window is destroyed, so no later event is led to this
// object. The presenter goes while its window still exists.
X11Window::~X11Window() {
  xcb_connection_t* c = display_.connection;
  if (host_ != 0) display_.Forget(host_);
  const auto self = std::find(display_.fullScreen.begin(), display_.fullScreen.end(), this);
  // Worked out before the erase, which invalidates both iterators. In an empty list begin equals
  // end, so the second test keeps an unlisted window from counting as the leader.
  const bool led = self == display_.fullScreen.begin() && self != display_.fullScreen.end();
  if (self != display_.fullScreen.end()) display_.fullScreen.erase(self);
  presenter_.reset();
  if (window_ != 0) {
    display_.Forget(window_);
    xcb_destroy_window(c, window_);
  }
  // The keyboard and pointer go with the window that held them; the next
  // full-screen window takes them.
  if (led) display_.Grab();
  xcb_flush(c);
}

void X11Window::Show() {
  if (kind_ == FormKind::kEmbedded) {
    wanted_ = true;
    if (window_ != 0) xcb_map_window(display_.connection, window_);
    return;
  }
  xcb_connection_t* c = display_.connection;
  if (window_ == 0) {
    const std::vector<Rect> monitors = display_.Monitors();
    // An index past the end falls back to the first monitor: 2 with two monitors gives monitor 0.
    // The list must hold at least one entry.
    area_ = monitors[static_cast<size_t>(monitor_) < monitors.size() ? monitor_ : 0];
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_EXPOSURE |
                            XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const uint32_t cursor = display_.CursorHidden() ? display_.BlankCursor() : uint32_t{XCB_CURSOR_NONE};
    // The black cover already on this monitor becomes the window: nothing
    // of the desktop shows in between.
    window_ = display_.TakeCover(area_);
    if (window_ != 0) {
      // xcb reads the values in ascending order of their mask bits, so the event mask has to stand
      // before the cursor.
      const uint32_t values[] = {events, cursor};
      xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
      mapped_ = true;
    } else {
      window_ = xcb_generate_id(c);
      // The 1 is override-redirect: the window manager neither places nor decorates the window.
      // The order again follows the mask bits.
      const uint32_t values[] = {display_.screen->black_pixel, 1, events, cursor};
      xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, display_.screen->root,
                        static_cast<int16_t>(area_.x), static_cast<int16_t>(area_.y),
                        static_cast<uint16_t>(area_.width), static_cast<uint16_t>(area_.height),
                        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, display_.screen->root_visual,
                        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                            XCB_CW_CURSOR,
                        values);
    }
    display_.Route(window_, [this](const xcb_generic_event_t& e) { Handle(e); });
    display_.Label(window_, caption_);
  }
  wanted_ = true;
  // Showing twice must not list the window twice: the destructor erases one entry, and a second
  // would be left dangling.
  if (std::find(display_.fullScreen.begin(), display_.fullScreen.end(), this) ==
      display_.fullScreen.end()) {
    display_.fullScreen.push_back(this);
  }
  display_.WatchStackingOnce();
  xcb_map_window(c, window_);
  Raise();
  if (mapped_) {
    // A cover taken over is mapped already: no MapNotify comes for it.
    display_.Grab();
    // exchange returns the old value, so Shown is told once in the window's life, however often it
    // is hidden and shown.
    if (!std::exchange(shownOnce_, true)) events_.Shown();
  }
}

// wanted_ is cleared before unmapping; otherwise the UnmapNotify that follows would make Handle
// map the window again.
void X11Window::Hide() {
  wanted_ = false;
  if (window_ != 0) xcb_unmap_window(display_.connection, window_);
  std::erase(display_.fullScreen, this);
  xcb_flush(display_.connection);
}

// No sibling is named, so the server puts the window on top of all its siblings.
void X11Window::Raise() {
  if (window_ == 0) return;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(display_.connection, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void X11Window::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_ != 0) display_.Label(window_, caption_);
}

void X11Window::SetClientSize(int width, int height) {
  if (kind_ == FormKind::kEmbedded) ResizeEmbedded(width, height);
}

// Needs an existing window. A negative coordinate survives the cast: -1920 ends in the 16 bits
// 0xF880, which the server reads as -1920 again.
void X11Window::Place() {
  const uint32_t values[] = {static_cast<uint32_t>(area_.x), static_cast<uint32_t>(area_.y),
                             static_cast<uint32_t>(area_.width),
                             static_cast<uint32_t>(area_.height)};
  xcb_configure_window(display_.connection, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
}

// Only the image's address is kept, so the image must outlive its use here. A different address
// than last time means the whole image is sent, not just its damage.
void X11Window::Present(Surface& image) {
  const bool fresh = presented_ != &image;
  presented_ = &image;
  if (window_ == 0) {
    image.TakeDamage();
    return;
  }
  if (!presenter_) presenter_ = std::make_unique<Presenter>(display_.connection, window_, display_.segments());
  if (!presenter_->Usable()) return;
  presenter_->Adopt(image);
  // Taken even when the full bounds replace it, so that old rectangles do not return with the next
  // frame.
  std::vector<Rect> damage = image.TakeDamage();
  if (fresh) damage = {image.Bounds()};
  presenter_->Put(image, damage);
}

void X11Window::Expose(const Rect& area) {
  if (window_ == 0) return;
  if (!presenter_) presenter_ = std::make_unique<Presenter>(display_.connection, window_, display_.segments());
  static const Surface kNothing;
  presenter_->Put(presented_ != nullptr ? *presented_ : kNothing, {area});
}

void X11Window::Handle(const xcb_generic_event_t& event) {
  // The top bit marks events sent by another client with SendEvent; masked off, they are handled
  // like the server's own.
  switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      events_.KeyDown(key.detail, 0);
      break;
    }
    case XCB_BUTTON_PRESS: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (Clicks(button.detail) && button.event == window_) pressed_ = true;
      break;
    }
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_release_event_t&>(event);
      // A grab can report a release outside the window. With an area of 1920 by 1080, a release at
      // 1919, 1079 counts and one at 1920, 500 does not.
      const bool inside = button.event_x >= 0 && button.event_y >= 0 &&
                          button.event_x < area_.width && button.event_y < area_.height;
      const bool click = pressed_ && Clicks(button.detail) && inside;
      pressed_ = false;
      if (click) events_.Clicked(button.event_x, button.event_y);
      break;
    }
    case XCB_EXPOSE: {
      const auto& exposed = reinterpret_cast<const xcb_expose_event_t&>(event);
      Expose({exposed.x, exposed.y, exposed.width, exposed.height});
      break;
    }
    case XCB_MAP_NOTIFY:
      mapped_ = true;
      // The server refuses a grab for a window that is not viewable, so a new window has to wait
      // for this event.
      if (kind_ == FormKind::kFullScreen) display_.Grab();
      if (!std::exchange(shownOnce_, true)) events_.Shown();
      break;
    case XCB_UNMAP_NOTIFY:
      mapped_ = false;
      // Another program took the window off the screen: it goes back, and
      // the keyboard and pointer it lost with it come back once it is mapped.
      if (wanted_ && kind_ == FormKind::kFullScreen) {
        xcb_map_window(display_.connection, window_);
        Raise();
      }
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configured.window != window_ || kind_ != FormKind::kFullScreen) break;
      // Moved or resized by another program: back over its monitor.
      if (configured.x != area_.x || configured.y != area_.y ||
          configured.width != area_.width || configured.height != area_.height) {
        // Place and Raise cause a ConfigureNotify themselves. It carries the geometry of area_, so
        // the comparison above ends the exchange instead of looping.
        Place();
        Raise();
      }
      break;
    }
    default:
      break;
  }
}

// --- Inside another program's window ---------------------------------------------

void X11Window::EmbedInto(intptr_t host, int width, int height) {
  xcb_connection_t* c = display_.connection;
  host_ = static_cast<xcb_window_t>(host);
  // X refuses windows of zero width or height, so a host of 0 by 0 gets a child of 1 by 1.
  area_ = {0, 0, std::max(1, width), std::max(1, height)};
  // Hearing about the host's end is asked for first: once that request has
  // gone through, no way the host can go unnoticed remains.
  display_.Route(host_, [this](const xcb_generic_event_t& e) { HandleHost(e); });
  display_.Listen(host_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  window_ = xcb_generate_id(c);
  // Keys and buttons are not selected, so the server passes them up to the host's window.
  const uint32_t values[] = {display_.screen->black_pixel,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  // The checked request waits for the server's answer, so a failure is known here, before anything
  // is routed or mapped.
  std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
      xcb_request_check(
          c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window_, host_, 0, 0,
                                       static_cast<uint16_t>(area_.width),
                                       static_cast<uint16_t>(area_.height), 0,
                                       XCB_WINDOW_CLASS_INPUT_OUTPUT, display_.screen->root_visual,
                                       XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values)),
      &free);
  if (error) {
    // The host went just before: there is nowhere to show anything. Its end
    // is told from the loop, as a host's end always is.
    window_ = 0;
    EventLoop& loop = display_.loop;
    // The callback needs the timer's id to stop itself, but StartTimer returns it only after the
    // callback is built; both share it through this pointer.
    auto once = std::make_shared<EventLoop::TimerId>(0);
    *once = loop.StartTimer(1, [this, &loop, once] {
      loop.StopTimer(*once);
      events_.HostDestroyed();
    });
    return;
  }
  display_.Route(window_, [this](const xcb_generic_event_t& e) { Handle(e); });
  display_.Label(window_, caption_);
  wanted_ = true;
  xcb_map_window(c, window_);
  xcb_flush(c);
}

void X11Window::ResizeEmbedded(int width, int height) {
  area_ = {0, 0, std::max(1, width), std::max(1, height)};
  if (window_ == 0) return;
  Place();
  xcb_flush(display_.connection);
}

// A resize is only reported: the child keeps its size until SetClientSize is called. Moves of the
// host arrive here too, with the size unchanged.
void X11Window::HandleHost(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & 0x7f;
  if (type == XCB_DESTROY_NOTIFY) {
    if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == host_) {
      events_.HostDestroyed();
    }
  } else if (type == XCB_CONFIGURE_NOTIFY) {
    const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    if (configured.window == host_) events_.HostResized(configured.width, configured.height);
  }
}

// Throws whatever the arguments, so callers must not ask either kind of window for controls.
std::unique_ptr<ControlPeer> X11Window::AddControl(ControlKind, ControlPeer*, const Rect&,
                                                   const std::string&, Alignment,
                                                   ControlEvents&) {
  throw std::logic_error("the saver's windows hold no controls");
}

}  // namespace vx::platform

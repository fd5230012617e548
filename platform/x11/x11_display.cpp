#include "platform/x11/x11_display.h"

#include <xcb/dpms.h>
#include <xcb/randr.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <utility>

#include "platform/window/forms.h"
#include "platform/x11/presenter.h"
#include "platform/x11/x11_view.h"
#include "platform/x11/x11_window.h"

namespace vx::platform {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// How often, and for how long, the keyboard and pointer are asked for while
// another program (a screen locker) holds them.
constexpr int kGrabRetryMilliseconds = 100;

xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  return it.rem ? it.data : nullptr;
}

// The events that concern one window of ours, and where each names the
// window it was reported on.
struct WindowField {
  uint8_t type;
  size_t offset;
};
constexpr WindowField kWindowFields[] = {
    {XCB_KEY_PRESS, offsetof(xcb_key_press_event_t, event)},
    {XCB_KEY_RELEASE, offsetof(xcb_key_release_event_t, event)},
    {XCB_BUTTON_PRESS, offsetof(xcb_button_press_event_t, event)},
    {XCB_BUTTON_RELEASE, offsetof(xcb_button_release_event_t, event)},
    {XCB_EXPOSE, offsetof(xcb_expose_event_t, window)},
    {XCB_CONFIGURE_NOTIFY, offsetof(xcb_configure_notify_event_t, event)},
    {XCB_MAP_NOTIFY, offsetof(xcb_map_notify_event_t, event)},
    {XCB_UNMAP_NOTIFY, offsetof(xcb_unmap_notify_event_t, event)},
    {XCB_DESTROY_NOTIFY, offsetof(xcb_destroy_notify_event_t, event)},
    {XCB_REPARENT_NOTIFY, offsetof(xcb_reparent_notify_event_t, event)},
    {XCB_VISIBILITY_NOTIFY, offsetof(xcb_visibility_notify_event_t, window)},
};

// The window an event was reported on, for routing; 0 for events that
// concern no window of ours.
xcb_window_t EventWindow(const xcb_generic_event_t& e) {
  const uint8_t type = e.response_type & 0x7f;
  for (const WindowField& field : kWindowFields) {
    if (field.type != type) continue;
    xcb_window_t window = 0;
    std::memcpy(&window, reinterpret_cast<const char*>(&e) + field.offset, sizeof window);
    return window;
  }
  return 0;
}

}  // namespace

std::unique_ptr<X11Display> X11Display::Open(EventLoop& loop, const char* display) {
  const char* name = display != nullptr ? display : std::getenv("DISPLAY");
  int number = 0;
  xcb_connection_t* c = xcb_connect(name, &number);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    std::fprintf(stderr, "vexlar: cannot open display %s\n",
                 name != nullptr && name[0] != 0 ? name : "(DISPLAY is not set)");
    return nullptr;
  }
  xcb_screen_t* screen = ScreenOf(c, number);
  // The pictures are true colour; on a display of fewer colours nothing
  // would show.
  if (screen == nullptr || screen->root_depth < 24) {
    std::fprintf(stderr, "vexlar: display %s has %d-bit colour; 24-bit colour is needed\n",
                 name != nullptr ? name : "", screen != nullptr ? screen->root_depth : 0);
    xcb_disconnect(c);
    return nullptr;
  }
  // Deep colour (30 bits) is drawn, each pixel converted on its way; a
  // screen whose pixels ours cannot become is refused as plainly.
  const PixelFormat format = PixelFormat::Of(c, screen->root_visual, screen->root_depth);
  if (!format.Usable()) {
    std::fprintf(stderr, "vexlar: display %s has %s\n", name != nullptr ? name : "",
                 format.Why().c_str());
    xcb_disconnect(c);
    return nullptr;
  }
  return std::unique_ptr<X11Display>(
      new X11Display(loop, c, screen, name != nullptr ? name : ""));
}

X11Display::X11Display(EventLoop& loop, xcb_connection_t* connection, xcb_screen_t* screen,
                       std::string lockName)
    : Display(loop, "xcb"),
      connection(connection),
      screen(screen),
      lockName_(std::move(lockName)) {
  loop.Watch(xcb_get_file_descriptor(connection), [this] { Pump(); });
  loop.BeforeEachWait([this] {
    // Replies waited for may have brought events along; they are handled
    // before the loop sleeps, and everything asked for goes out.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(this->connection)) {
      Dispatch(*event);
      free(event);
    }
    xcb_flush(this->connection);
  });
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5),
                                      nullptr),
        &free);
    randr_ = version != nullptr;
    randrEvents_ = randr->first_event;
  }
  segments_ = SharedSegments::For(connection);
}

Surface X11Display::NewSurface(int width, int height) {
  if (segments_) {
    Surface shared = segments_->Make(width, height);
    if (!shared.Empty()) return shared;
  }
  return Surface::Blank(width, height);
}

X11Display::~X11Display() {
  loop.Unwatch(xcb_get_file_descriptor(connection));
  xcb_disconnect(connection);
}

void X11Display::Pump() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
    Dispatch(*event);
    free(event);
  }
  if (xcb_connection_has_error(connection) != 0) {
    loop.Unwatch(xcb_get_file_descriptor(connection));
    if (connectionLost) connectionLost();
  }
}

void X11Display::Dispatch(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & 0x7f;
  // Errors are expected: foreign windows go whenever their programs like.
  if (type == 0) return;
  if (randr_ && (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                 type == randrEvents_ + XCB_RANDR_NOTIFY)) {
    MonitorsMayHaveChanged();
    return;
  }
  const xcb_window_t window = EventWindow(event);
  if (window == 0) return;
  if (window == screen->root) {
    // The root window itself reconfigured: the screen's size changed, or a
    // monitor was set or taken away (which RandR does not announce).
    if (type == XCB_CONFIGURE_NOTIFY &&
        reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == screen->root) {
      MonitorsMayHaveChanged();
    }
    WatchStacking(event);
  }
  auto route = routes_.find(window);
  if (route != routes_.end()) {
    // The handler may forget its own route.
    Handler handler = route->second;
    handler(event);
  }
}

void X11Display::Route(xcb_window_t window, Handler handler) {
  routes_[window] = std::move(handler);
}

void X11Display::Forget(xcb_window_t window) { routes_.erase(window); }

void X11Display::Listen(xcb_window_t window, uint32_t events) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &free);
  const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | events;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

std::optional<Rect> X11Display::DrawableSize(xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &free);
  if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) return std::nullopt;
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &free);
  // A window of another screen cannot hold ours.
  if (!geometry || geometry->root != screen->root) return std::nullopt;
  return Rect{0, 0, geometry->width, geometry->height};
}

std::optional<Rect> X11Display::ForeignWindowSize(intptr_t window) {
  // The root window is no window in that sense: it is never destroyed, so
  // something shown in it would stay for good.
  if (window <= 0 || window > UINT32_MAX || window == static_cast<intptr_t>(screen->root)) {
    return std::nullopt;
  }
  return DrawableSize(static_cast<xcb_window_t>(window));
}

std::unique_ptr<NativeWindow> X11Display::CreateWindow(FormKind kind, WindowEvents& events) {
  if (kind == FormKind::kDialog) return dialogs.CreateDialog(events);
  return std::make_unique<X11Window>(*this, kind, events);
}

std::unique_ptr<NativeView> X11Display::CreateView(intptr_t window, ViewEvents& events) {
  if (window <= 0 || window > UINT32_MAX) return nullptr;
  const auto id = static_cast<xcb_window_t>(window);
  if (id != screen->root && !DrawableSize(id)) return nullptr;
  return std::make_unique<X11View>(*this, id, events);
}

// --- Monitors --------------------------------------------------------------------

std::vector<Rect> X11Display::Monitors() {
  std::vector<Rect> monitors;
  bool answered = false;
  if (randr_) {
    Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection,
                                     xcb_randr_get_monitors(connection, screen->root, 1), nullptr),
        &free);
    if (reply) {
      answered = true;
      xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply.get());
      for (; it.rem; xcb_randr_monitor_info_next(&it)) {
        const Rect area{it.data->x, it.data->y, it.data->width, it.data->height};
        if (area.width <= 0 || area.height <= 0) continue;
        // The primary monitor comes first.
        if (it.data->primary) {
          monitors.insert(monitors.begin(), area);
        } else {
          monitors.push_back(area);
        }
      }
    }
  }
  if (!answered && !monitorsFailedSaid_) {
    monitorsFailedSaid_ = true;
    std::fprintf(stderr, "vexlar: the X server tells no monitors; the saver covers its screen\n");
  }
  // With every output off (a closed lid, monitors in power saving) there is
  // no monitor; the saver then covers the whole screen rather than leave a
  // window nobody sees.
  if (monitors.empty()) monitors.push_back({0, 0, screen->width_in_pixels, screen->height_in_pixels});
  return monitors;
}

void X11Display::OnMonitorsChanged(std::function<void()> action) {
  monitorWatch_.Start([this] { return Monitors(); },
                      [this, changed = std::move(action)] {
                        // The cover's windows fit the monitors that were.
                        for (const auto& [window, area] : covers_) {
                          Forget(window);
                          xcb_destroy_window(connection, window);
                        }
                        covers_.clear();
                        changed();
                      });
  Listen(screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  if (!randr_) return;
  xcb_randr_select_input(connection, screen->root,
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
}

void X11Display::MonitorsMayHaveChanged() { monitorWatch_.MayHaveChanged(); }

bool X11Display::Asleep() {
  const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(connection, &xcb_dpms_id);
  if (dpms == nullptr || !dpms->present) return false;
  Reply<xcb_dpms_info_reply_t> info(
      xcb_dpms_info_reply(connection, xcb_dpms_info(connection), nullptr), &free);
  return info != nullptr && info->state != 0 && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

xcb_atom_t X11Display::Atom(const char* name) {
  auto found = atoms_.find(name);
  if (found != atoms_.end()) return found->second;
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)),
                                            name),
                            nullptr),
      &free);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  atoms_[name] = atom;
  return atom;
}

void X11Display::Label(xcb_window_t window, const std::string& caption) {
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
  static constexpr char kClass[] = "vexlar\0Vexlar";
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, static_cast<uint32_t>(caption.size()), caption.data());
  const xcb_atom_t utf8 = Atom("UTF8_STRING");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"), utf8, 8,
                      static_cast<uint32_t>(caption.size()), caption.data());
}

// --- The pointer and the keyboard ------------------------------------------------

xcb_cursor_t X11Display::BlankCursor() {
  if (blankCursor_ != 0) return blankCursor_;
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, 1, pixmap, screen->root, 1, 1);
  blankCursor_ = xcb_generate_id(connection);
  xcb_create_cursor(connection, blankCursor_, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(connection, pixmap);
  return blankCursor_;
}

void X11Display::SetCursorVisible(bool visible) {
  cursorHidden_ = !visible;
  const uint32_t cursor = cursorHidden_ && !inputLent_ ? BlankCursor() : uint32_t{XCB_CURSOR_NONE};
  for (X11Window* window : fullScreen) {
    xcb_change_window_attributes(connection, window->id(), XCB_CW_CURSOR, &cursor);
  }
  for (const auto& [window, area] : covers_) {
    xcb_change_window_attributes(connection, window, XCB_CW_CURSOR, &cursor);
  }
  xcb_flush(connection);
}

void X11Display::Grab(int attemptsLeft) {
  if (grabRetry_ != 0) {
    loop.StopTimer(grabRetry_);
    grabRetry_ = 0;
  }
  if (inputLent_) return;
  // The first full-screen window once it is mapped, else the cover while
  // it stands alone.
  xcb_window_t window = 0;
  if (!fullScreen.empty()) {
    if (!fullScreen.front()->Mapped()) return;
    window = fullScreen.front()->id();
  } else if (!covers_.empty()) {
    window = covers_.begin()->first;
  } else {
    return;
  }
  // Events go to whichever of our windows the pointer is over.
  Reply<xcb_grab_keyboard_reply_t> keyboard(
      xcb_grab_keyboard_reply(connection,
                              xcb_grab_keyboard(connection, 1, window, XCB_CURRENT_TIME,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                              nullptr),
      &free);
  Reply<xcb_grab_pointer_reply_t> pointer(
      xcb_grab_pointer_reply(
          connection,
          xcb_grab_pointer(connection, 1, window,
                           XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                           cursorHidden_ ? BlankCursor() : uint32_t{XCB_CURSOR_NONE}, XCB_CURRENT_TIME),
          nullptr),
      &free);
  keyboardGrabbed_ = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
  const bool pointerGrabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
  // Another program (a screen locker) may hold them; keep asking for a
  // while, and run without them if they never come free: key presses and
  // clicks on our windows still arrive.
  if ((!keyboardGrabbed_ || !pointerGrabbed) && attemptsLeft > 0) {
    grabRetry_ = loop.StartTimer(kGrabRetryMilliseconds,
                                 [this, attemptsLeft] { Grab(attemptsLeft - 1); });
  }
}

void X11Display::LendInput() {
  inputLent_ = true;
  if (grabRetry_ != 0) {
    loop.StopTimer(grabRetry_);
    grabRetry_ = 0;
  }
  xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  keyboardGrabbed_ = false;
  SetCursorVisible(!cursorHidden_);
}

void X11Display::TakeInputBack() {
  inputLent_ = false;
  SetCursorVisible(!cursorHidden_);
  Grab(10);
}

// --- Staying on top --------------------------------------------------------------

void X11Display::WatchStackingOnce() {
  if (watchingStacking_) return;
  watchingStacking_ = true;
  Listen(screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

bool X11Display::Ours(xcb_window_t window) const {
  for (const X11Window* own : fullScreen) {
    if (own->id() == window) return true;
  }
  return covers_.contains(window);
}

void X11Display::WatchStacking(const xcb_generic_event_t& event) {
  xcb_window_t window = 0;
  const uint8_t type = event.response_type & 0x7f;
  if (type == XCB_MAP_NOTIFY) {
    window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
  } else if (type == XCB_CONFIGURE_NOTIFY) {
    window = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
  } else {
    return;
  }
  // Our own boxes stand above the scenes, and a screen locker (anyone else
  // holding the keyboard) keeps its windows on top: its prompt must stay
  // visible.
  if (Ours(window) || inputLent_ || !keyboardGrabbed_) return;
  for (X11Window* own : fullScreen) own->Raise();
}

// --- The cover -------------------------------------------------------------------

void X11Display::Cover() {
  // The cover hears keys and clicks as the full-screen windows will: what
  // comes before they take its place ends the run as it would later.
  const uint32_t events =
      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  for (const Rect& area : Monitors()) {
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, 1, events, BlankCursor()};
    xcb_create_window(
        connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(area.x),
        static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
        static_cast<uint16_t>(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    Label(window, "");
    xcb_map_window(connection, window);
    covers_[window] = area;
    Route(window, [this](const xcb_generic_event_t& e) { HandleCover(e); });
  }
  // Taken now, not once the scenes are ready: keys pressed meanwhile come
  // to us rather than to the desktop under the cover. They wait in the
  // connection's queue and reach the full-screen windows, which keep the
  // cover's windows, unless a box before them lets the loop run first.
  Grab();
  xcb_flush(connection);
}

void X11Display::HandleCover(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
      if (coverTouched) coverTouched();
      break;
    case XCB_BUTTON_PRESS:
      coverPressed_ = true;
      break;
    case XCB_BUTTON_RELEASE:
      if (std::exchange(coverPressed_, false) && coverTouched) coverTouched();
      break;
    default:
      break;
  }
}

bool X11Display::Covered() const { return !covers_.empty() || !fullScreen.empty(); }

xcb_window_t X11Display::TakeCover(const Rect& area) {
  for (auto it = covers_.begin(); it != covers_.end(); ++it) {
    if (it->second != area) continue;
    const xcb_window_t window = it->first;
    covers_.erase(it);
    return window;
  }
  return 0;
}

}  // namespace vx::platform

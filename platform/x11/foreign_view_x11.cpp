// Drawing into a window another program made: a saver framework's window,
// or the root window.
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/forms.h"
#include "platform/x11/host_watch.h"
#include "platform/x11/presenter.h"
#include "platform/x11/x11_platform.h"

namespace vx::platform {

struct ForeignView::Impl {
  X11Platform& x11;
  xcb_window_t window;
  std::unique_ptr<Presenter> presenter;
  Surface* presented = nullptr;
  QTimer* poll = nullptr;
};

ForeignView::ForeignView(Platform& platform, intptr_t window)
    : impl_(new Impl{X11(platform), static_cast<xcb_window_t>(window), nullptr, nullptr, nullptr}) {
  ++impl_->x11.foreignViews;
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr || window <= 0 || window > UINT32_MAX) return;
  // Its end, its size and its exposures come to us; its input stays with
  // whoever made it.
  ListenTo(c, impl_->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE);
  impl_->presenter = std::make_unique<Presenter>(c, impl_->window);
  Impl* impl = impl_.get();
  impl_->x11.hostWatch().Of(window).exposed = [impl] {
    if (impl->presenter && impl->presented != nullptr) {
      impl->presenter->Put(*impl->presented, {impl->presented->Bounds()});
    }
  };
}

ForeignView::~ForeignView() {
  --impl_->x11.foreignViews;
  if (impl_->poll != nullptr) delete impl_->poll;
  for (HostWatch::Host& host : impl_->x11.hostWatch().hosts) {
    if (host.window == static_cast<intptr_t>(impl_->window)) host = {};
  }
}

std::optional<Rect> ForeignView::Size() const {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr || !impl_->presenter || !impl_->presenter->Usable()) return std::nullopt;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, impl_->window), nullptr), &free);
  if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
  return Rect{0, 0, geometry->width, geometry->height};
}

void ForeignView::Present(Surface& image) {
  if (!impl_->presenter || !impl_->presenter->Usable()) return;
  impl_->presenter->Adopt(image);
  const bool fresh = impl_->presented != &image;
  impl_->presented = &image;
  std::vector<Rect> damage = image.TakeDamage();
  if (fresh) damage = {image.Bounds()};
  impl_->presenter->Put(image, damage);
}

void ForeignView::OnDestroyed(std::function<void()> action) {
  const auto window = static_cast<intptr_t>(impl_->window);
  X11Platform& x11 = impl_->x11;
  // The action runs under the toolkit's handler guard, like every handler.
  action = [&x11, action] { x11.RunHandler(action); };
  impl_->x11.hostWatch().Of(window).destroyed = action;
  // A window can also go without this connection hearing of it (a framework
  // that dies and takes its connection along): look, too.
  delete impl_->poll;
  impl_->poll = new QTimer();
  QObject::connect(impl_->poll, &QTimer::timeout, [this, action] {
    if (!Size()) {
      impl_->poll->stop();
      action();
    }
  });
  impl_->poll->start(250);
}

void ForeignView::OnResized(std::function<void(int, int)> action) {
  X11Platform& x11 = impl_->x11;
  impl_->x11.hostWatch().Of(static_cast<intptr_t>(impl_->window)).resized =
      [&x11, action](int width, int height) { x11.RunHandler([&] { action(width, height); }); };
}

intptr_t RootWindowId(Platform&) {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr) return 0;
  // The root window of the screen that DISPLAY names (":0.1" is the second
  // screen), the one the toolkit's connection was opened for.
  int screen = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  return it.rem ? static_cast<intptr_t>(it.data->root) : 0;
}

}  // namespace vx::platform

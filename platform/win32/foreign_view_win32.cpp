// Drawing into a window another program made and handed us: nothing of
// ours is created in it, and the program only learns of its end and its
// size by looking.
#include <memory>
#include <utility>

#include "platform/forms.h"
#include "platform/win32/forms_win32.h"

namespace vx::platform {

namespace {

constexpr int kWatchMilliseconds = 250;
constexpr UINT_PTR kWatchTimer = 1;

}  // namespace

struct ForeignView::Impl {
  Impl(Win32Platform& win32, HWND window)
      : win32(win32), window(window), watch(ModuleOf(win32), [this](UINT message, WPARAM) {
          if (message == WM_TIMER) Look();
        }) {}

  // The window's end, its size, and whether its owner has painted over
  // what we drew.
  void Look();
  void Put(const std::vector<Rect>& rects);

  Win32Platform& win32;
  HWND window;
  Surface* presented = nullptr;
  std::function<void()> destroyed;
  std::function<void(int, int)> resized;
  int width = -1;
  int height = -1;
  bool gone = false;
  // The owner had part of the window to paint at the last look: once it
  // has, everything is put back.
  bool painting = false;
  MessageWindow watch;
};

void ForeignView::Impl::Put(const std::vector<Rect>& rects) {
  if (presented == nullptr || presented->Empty() || !IsWindow(window)) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  const Rect bounds = presented->Bounds();
  for (const Rect& r : rects) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, bounds.width);
    const int bottom = std::min(r.y + r.height, bounds.height);
    if (right <= left || bottom <= top) continue;
    PutPixels(dc, left, top, presented->Bits(), bounds.width,
              {left, top, right - left, bottom - top});
  }
  ReleaseDC(window, dc);
}

void ForeignView::Impl::Look() {
  if (gone) return;
  if (!IsWindow(window)) {
    gone = true;
    watch.StopTimer(kWatchTimer);
    if (destroyed) {
      auto action = destroyed;
      win32.RunHandler(action);
    }
    return;
  }
  const bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
  if (painting && !pending && presented != nullptr) Put({presented->Bounds()});
  painting = pending;
  RECT client{};
  GetClientRect(window, &client);
  if (client.right == width && client.bottom == height) return;
  width = client.right;
  height = client.bottom;
  if (!resized) return;
  auto action = resized;
  win32.RunHandler([&action, w = width, h = height] { action(w, h); });
}

ForeignView::ForeignView(Platform& platform, intptr_t window)
    : impl_(std::make_unique<Impl>(Win32(platform), reinterpret_cast<HWND>(window))) {
  ++impl_->win32.foreignViews;
  if (const std::optional<Rect> size = Size()) {
    impl_->width = size->width;
    impl_->height = size->height;
  }
  impl_->watch.StartTimer(kWatchTimer, kWatchMilliseconds);
}

ForeignView::~ForeignView() { --impl_->win32.foreignViews; }

std::optional<Rect> ForeignView::Size() const {
  const HWND window = impl_->window;
  RECT client{};
  if (window == nullptr || !IsWindow(window) || !GetClientRect(window, &client))
    return std::nullopt;
  if (client.right <= 0 || client.bottom <= 0) return std::nullopt;
  return Rect{0, 0, client.right, client.bottom};
}

void ForeignView::Present(Surface& image) {
  const bool fresh = impl_->presented != &image;
  impl_->presented = &image;
  std::vector<Rect> damage = image.TakeDamage();
  if (fresh) damage = {image.Bounds()};
  if (!damage.empty()) impl_->Put(damage);
}

void ForeignView::OnDestroyed(std::function<void()> action) {
  impl_->destroyed = std::move(action);
}

void ForeignView::OnResized(std::function<void(int, int)> action) {
  impl_->resized = std::move(action);
}

}  // namespace vx::platform

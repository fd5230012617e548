// Drawing into a window another program made and handed us: nothing of
// ours is created in it, and the program only learns of its end and its
// size by looking.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/win32/window_win32.h"

namespace vx::platform {

namespace {

constexpr int kWatchMilliseconds = 250;

class Win32View : public NativeView {
 public:
  Win32View(Win32WindowSystem& system, HWND window, ViewEvents& events)
      : system_(system), window_(window), events_(events) {
    if (const std::optional<Rect> size = Size()) {
      width_ = size->width;
      height_ = size->height;
    }
    watch_ = system_.StartTimer(kWatchMilliseconds, [this] { Look(); });
  }
  ~Win32View() override { system_.StopTimer(watch_); }

  std::optional<Rect> Size() const override {
    RECT client{};
    if (!IsWindow(window_) || !GetClientRect(window_, &client)) return std::nullopt;
    if (client.right <= 0 || client.bottom <= 0) return std::nullopt;
    return Rect{0, 0, client.right, client.bottom};
  }

  void Present(Surface& image) override {
    const bool fresh = presented_ != &image;
    presented_ = &image;
    std::vector<Rect> damage = image.TakeDamage();
    if (fresh) damage = {image.Bounds()};
    if (!damage.empty()) Put(damage);
  }

  // What was drawn stays until the window's owner paints it over: it is
  // asked to, and so is every window inside it (the desktop's are all the
  // program windows).
  void Clear() override {
    if (IsWindow(window_)) {
      RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
  }

 private:
  void Put(const std::vector<Rect>& rects) {
    if (presented_ == nullptr || presented_->Empty() || !IsWindow(window_)) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    const Rect bounds = presented_->Bounds();
    for (const Rect& r : rects) {
      const Rect inside = Intersect(r, bounds);
      if (inside.width > 0)
        PutPixels(dc, inside.x, inside.y, presented_->Bits(), bounds.width, inside);
    }
    ReleaseDC(window_, dc);
  }

  // The window's end, its size, and whether its owner has painted over what
  // we drew.
  void Look() {
    if (gone_) return;
    if (!IsWindow(window_)) {
      gone_ = true;
      system_.StopTimer(std::exchange(watch_, 0));
      events_.Destroyed();
      return;
    }
    const bool pending = GetUpdateRect(window_, nullptr, FALSE) != FALSE;
    if (painting_ && !pending && presented_ != nullptr) Put({presented_->Bounds()});
    painting_ = pending;
    if (ClientSizeChanged(window_, width_, height_)) events_.Resized(width_, height_);
  }

  Win32WindowSystem& system_;
  HWND window_;
  ViewEvents& events_;
  WindowSystem::TimerId watch_ = 0;
  Surface* presented_ = nullptr;
  int width_ = -1;
  int height_ = -1;
  bool gone_ = false;
  // The owner had part of the window to paint at the last look: once it
  // has, everything is put back.
  bool painting_ = false;
};

}  // namespace

std::unique_ptr<NativeView> Win32WindowSystem::CreateView(intptr_t window, ViewEvents& events) {
  const auto hwnd = reinterpret_cast<HWND>(window);
  if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
  return std::make_unique<Win32View>(*this, hwnd, events);
}

}  // namespace vx::platform

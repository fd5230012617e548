// A window another program made and gave us to draw in (hack mode): its
// end, size and exposures are heard; its input stays with its owner.
#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "platform/window/window_system.h"

namespace vx::platform {

class Presenter;
class X11Display;

class X11View : public NativeView {
 public:
  X11View(X11Display& display, xcb_window_t window, ViewEvents& events);
  ~X11View() override;

  std::optional<Rect> Size() const override;
  void Present(Surface& image) override;
  void Clear() override;

 private:
  void Handle(const xcb_generic_event_t& event);

  X11Display& display_;
  xcb_window_t window_;
  ViewEvents& events_;
  std::unique_ptr<Presenter> presenter_;
  Surface* presented_ = nullptr;
  int width_ = -1, height_ = -1;
};

}  // namespace vx::platform

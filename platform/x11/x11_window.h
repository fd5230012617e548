// The display path's own windows on X11: one full-screen window per
// monitor (override-redirect, above everything, the keyboard and pointer
// taken once mapped), or a window inside another program's (the preview).
#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "platform/window/forms.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class Presenter;
class X11Display;

class X11Window : public NativeWindow {
 public:
  X11Window(X11Display& display, FormKind kind, WindowEvents& events);
  ~X11Window() override;

  xcb_window_t id() const { return window_; }
  bool Mapped() const { return mapped_; }
  // Above every other window of the screen.
  void Raise();

  void Show() override;
  void Hide() override;
  bool Visible() const override { return wanted_; }
  void SetCaption(const std::string& caption) override;
  void SetClientSize(int width, int height) override;
  void Move(int, int) override {}
  Rect ClientGeometry() const override { return area_; }
  Rect FrameGeometry() const override { return area_; }
  void MoveFrame(int, int) override {}
  void SetTopmost() override { Raise(); }
  void SetCloseBox(bool) override {}
  void SetKeysFirst(bool) override {}
  void SetMonitor(int index) override { monitor_ = index; }
  intptr_t NativeId() const override { return window_; }
  void Present(Surface& image) override;
  void EmbedInto(intptr_t host, int width, int height) override;
  void ResizeEmbedded(int width, int height) override;
  std::unique_ptr<ControlPeer> AddControl(ControlKind, ControlPeer*, const Rect&,
                                          const std::string&, Alignment,
                                          ControlEvents&) override;

 private:
  void Handle(const xcb_generic_event_t& event);
  void HandleHost(const xcb_generic_event_t& event);
  void Expose(const Rect& area);
  void Place();

  X11Display& display_;
  FormKind kind_;
  WindowEvents& events_;
  xcb_window_t window_ = 0;
  Rect area_{0, 0, 1, 1};
  int monitor_ = 0;
  std::string caption_;
  bool wanted_ = false;  // shown, as far as the program is concerned
  bool mapped_ = false;
  bool shownOnce_ = false;
  bool pressed_ = false;
  std::unique_ptr<Presenter> presenter_;
  Surface* presented_ = nullptr;
  xcb_window_t host_ = 0;
};

}  // namespace vx::platform

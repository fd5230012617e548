// The full-screen window on Wayland: a layer surface over its output (the
// cover's, taken over, or its own), showing the scene the window presents,
// and telling the window of keys and clicks on it.
#pragma once

#include <memory>

#include "platform/wayland/wayland_display.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class OutputSurface;

class WaylandWindow : public NativeWindow, public SurfaceInput {
 public:
  WaylandWindow(WaylandDisplay& display, WindowEvents& events);
  ~WaylandWindow() override;

  // The output it covers; null before it is shown.
  wl_output* Output() const { return output_; }
  OutputSurface* Layer() const { return surface_.get(); }

  void Show() override;
  void Hide() override;
  bool Visible() const override { return wanted_; }
  void SetCaption(const std::string&) override {}
  void SetClientSize(int, int) override {}
  void Move(int, int) override {}
  Rect ClientGeometry() const override { return area_; }
  Rect FrameGeometry() const override { return area_; }
  void MoveFrame(int, int) override {}
  // A layer surface on the overlay layer is above every window already.
  void SetTopmost() override {}
  void SetCloseBox(bool) override {}
  void SetKeysFirst(bool) override {}
  void SetMonitor(int index) override { monitor_ = index; }
  intptr_t NativeId() const override { return 0; }
  void Present(Surface& image) override;
  void EmbedInto(intptr_t, int, int) override;
  void ResizeEmbedded(int, int) override {}
  std::unique_ptr<ControlPeer> AddControl(ControlKind, ControlPeer*, const Rect&,
                                          const std::string&, Alignment, ControlEvents&) override;

  // SurfaceInput
  void KeyPressed(uint32_t code, uint32_t symbol) override;
  void Clicked(int x, int y) override;
  bool ShowsPointer() const override { return false; }

 private:
  void Configured();

  WaylandDisplay& display_;
  WindowEvents& events_;
  std::unique_ptr<OutputSurface> surface_;
  wl_output* output_ = nullptr;
  Rect area_{0, 0, 1, 1};
  int monitor_ = 0;
  bool wanted_ = false;
  bool shownOnce_ = false;
  Surface* presented_ = nullptr;
};

}  // namespace vx::platform

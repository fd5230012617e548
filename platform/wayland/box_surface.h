// A box with an OK button above the scenes on Wayland. The toolkit's
// windows stay below the overlay layer the scenes are on, and compositors
// stack layer surfaces of one layer as they like (sway puts a newer one
// below), so a box shown during a full-screen run is a popup of a scene's
// layer surface, which every compositor shows above it, drawn here: the
// title, the text line by line, and an OK button that Enter, Space, Escape
// or a click on it answers. The scene keeps the keyboard, and the display
// hands its keys to the box while the box is up.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/surface.h"
#include "platform/wayland/shm_presenter.h"
#include "platform/wayland/wayland_display.h"

namespace vx::platform {

class OutputSurface;

class BoxSurface : public SurfaceInput {
 public:
  // Shown centred over the parent, a configured layer surface of ours on an
  // output of that scale.
  BoxSurface(WaylandDisplay& display, OutputSurface& parent, const std::string& text,
             const std::string& title);
  ~BoxSurface() override;
  BoxSurface(const BoxSurface&) = delete;
  BoxSurface& operator=(const BoxSurface&) = delete;

  // OK was chosen, or the box's output went.
  bool Answered() const { return answered_; }

  // The box's picture at a scale, with where its OK button is (in the
  // picture's pixels); made without any connection, for tests.
  struct Drawn {
    Surface picture;
    Rect button;
  };
  static Drawn Draw(const std::string& text, const std::string& title, int scale);

  // SurfaceInput
  void KeyPressed(uint32_t code, uint32_t symbol) override;
  void Clicked(int x, int y) override;
  bool ShowsPointer() const override { return true; }

 private:
  static void Configure(void* data, xdg_surface* surface, uint32_t serial);
  static void PopupConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {}
  static void Done(void* data, xdg_popup* popup);
  static void Repositioned(void*, xdg_popup*, uint32_t) {}

  WaylandDisplay& display_;
  std::string text_, title_;
  int scale_ = 1;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_popup* popup_ = nullptr;
  ShmPresenter presenter_;
  Drawn drawn_;
  bool answered_ = false;
};

}  // namespace vx::platform

// A box with an OK button above the scenes on Wayland. The toolkit's
// windows stay below the overlay layer the scenes are on, so a box shown
// during a full-screen run is a layer surface of its own above them, drawn
// here: the title, the text line by line, and an OK button that Enter,
// Space, Escape or a click on it answers.
#pragma once

#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/wayland/shm_presenter.h"
#include "platform/wayland/wayland_display.h"

namespace vx::platform {

class BoxSurface : public SurfaceInput {
 public:
  // Shown centred on the output (null: the compositor's choice), with the
  // keyboard.
  BoxSurface(WaylandDisplay& display, wl_output* output, const std::string& text,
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
  void KeyPressed(uint32_t key) override;
  void Clicked(int x, int y) override;
  bool ShowsPointer() const override { return true; }

 private:
  static void Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                        uint32_t height);
  static void Close(void* data, zwlr_layer_surface_v1* layer);

  WaylandDisplay& display_;
  std::string text_, title_;
  int scale_ = 1;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  ShmPresenter presenter_;
  Drawn drawn_;
  bool answered_ = false;
};

}  // namespace vx::platform

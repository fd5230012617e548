// Wallpaper mode's view on Wayland: a layer surface on the background layer
// of one output, below every window, taking no input, drawn in as hack mode
// draws in another program's window. Its size is the output's in device
// pixels; the compositor's configure may change it.
#pragma once

#include <memory>

#include "platform/wayland/output_surface.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class WaylandDisplay;

class BackgroundView : public NativeView {
 public:
  BackgroundView(WaylandDisplay& display, wl_output* output, Rect area, ViewEvents& events);

  std::optional<Rect> Size() const override;
  void Present(Surface& image) override;
  // The compositor takes the surface away with the program.
  void Clear() override {}

 private:
  void Configured();

  ViewEvents& events_;
  OutputSurface surface_;
  Rect area_;
  Surface* presented_ = nullptr;
};

}  // namespace vx::platform

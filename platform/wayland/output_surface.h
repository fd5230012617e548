// One layer surface over one output, on the overlay layer above every
// window and panel: anchored to all edges, over any exclusive zone, the
// keyboard its own. The cover shows it black at once; a full-screen window
// takes it over and shows its scene in it. Wallpaper mode's surfaces are of
// the background layer instead: below every window, no keyboard, the
// pointer passing through to the desktop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/drawing/surface.h"
#include "platform/wayland/protocols.h"
#include "platform/wayland/shm_presenter.h"
#include "platform/wayland/toplevel_role.h"

namespace vx::platform {

class WaylandDisplay;

class OutputSurface {
 public:
  enum class Layer { kOverlay, kBackground };
  // On the output (null: the compositor's choice).
  OutputSurface(WaylandDisplay& display, wl_output* output, Layer layer = Layer::kOverlay);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  wl_surface* surface() const { return surface_; }
  wl_output* output() const { return output_; }
  // Configured by the compositor, and not closed.
  bool Ready() const { return configured_ && !closed_; }
  bool Closed() const { return closed_; }
  // The surface's size in device pixels, once configured.
  int DeviceWidth() const;
  int LogicalWidth() const { return width_; }
  int LogicalHeight() const { return height_; }
  // Its role: a layer surface where the compositor offers layer-shell,
  // else a full-screen window (the other is null).
  zwlr_layer_surface_v1* layer() const { return layer_; }
  ToplevelRole* toplevel() const { return toplevel_.get(); }
  int DeviceHeight() const;

  // Shows the image: its changed rectangles, or all of it when whole. Until
  // the compositor has configured the surface, the image waits and shows
  // whole then.
  void Show(Surface& image, bool whole);
  // Black, for the cover, until a window shows its scene.
  void ShowBlack();
  // The output's scale changed.
  void Rescale();

  // Runs once the compositor has configured the surface (the first time and
  // whenever its size changes), and when the compositor has closed it (its
  // output went).
  std::function<void()> configured;
  std::function<void()> closed;
  // Runs when the compositor asks a full-screen window to close (the
  // user's close shortcut).
  std::function<void()> closeAsked;

 private:
  static void Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                        uint32_t height);
  static void Close(void* data, zwlr_layer_surface_v1* layer);
  void Configured(uint32_t width, uint32_t height);
  static void PreferredScale(void* data, wp_fractional_scale_v1* fractional, uint32_t scale);
  void ApplyScale(int deviceWidth, int deviceHeight);

  WaylandDisplay& display_;
  wl_output* output_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  std::unique_ptr<ToplevelRole> toplevel_;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  std::vector<zwp_keyboard_shortcuts_inhibitor_v1*> inhibitors_;
  ShmPresenter presenter_;
  // In surface coordinates, as configured; the fractional scale in 120ths.
  int width_ = 0, height_ = 0;
  uint32_t preferred120_ = 0;
  // What the surface was last told of its buffer's scale and its viewport.
  int bufferScale_ = 1;
  Rect destination_{0, 0, -1, -1};
  bool configured_ = false;
  bool closed_ = false;
  // What waits for the first configure.
  Surface* waiting_ = nullptr;
  // Black until a scene shows.
  bool blackWanted_ = false;
  Surface black_;
};

}  // namespace vx::platform

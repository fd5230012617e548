#include "platform/wayland/output_surface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

OutputSurface::OutputSurface(WaylandDisplay& display, wl_output* output)
    : display_(display), output_(output), presenter_(display.connection, display.shm, display.frames()) {
  surface_ = wl_compositor_create_surface(display.compositor);
  if (display.layerShell == nullptr) {
    toplevel_ = std::make_unique<ToplevelRole>(
        display, surface_, output,
        [this](uint32_t width, uint32_t height) { Configured(width, height); },
        [this] {
          if (closeAsked) closeAsked();
        });
  } else {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display.layerShell, surface_, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vexlar");
    static const zwlr_layer_surface_v1_listener kListener{Configure, Close};
    zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1: over the panels' exclusive zones too, the whole output.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  }
  if (display.viewporter != nullptr)
    viewport_ = wp_viewporter_get_viewport(display.viewporter, surface_);
  if (display.fractionalScale != nullptr) {
    fractional_ =
        wp_fractional_scale_manager_v1_get_fractional_scale(display.fractionalScale, surface_);
    static const wp_fractional_scale_v1_listener kScale{PreferredScale};
    wp_fractional_scale_v1_add_listener(fractional_, &kScale, this);
  }
  // The compositor's own key bindings would otherwise act behind the
  // scenes (switch workspaces, start programs) instead of ending the run.
  // A full-screen window goes without: GNOME asks the user before it
  // grants one, and a saver shows no prompt.
  if (display.shortcutsInhibit != nullptr && layer_ != nullptr) {
    for (wl_seat* seat : display.Seats()) {
      inhibitors_.push_back(zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
          display.shortcutsInhibit, surface_, seat));
    }
  }
  display.Register(surface_, this);
  // The first commit, without a buffer, asks the compositor for a configure.
  wl_surface_commit(surface_);
}

OutputSurface::~OutputSurface() {
  display_.Unregister(surface_);
  for (auto* inhibitor : inhibitors_) zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  toplevel_.reset();
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  wl_surface_destroy(surface_);
}

void OutputSurface::Configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                              uint32_t width, uint32_t height) {
  auto* self = static_cast<OutputSurface*>(data);
  // Every configure is acknowledged; compositors send several of one size.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self->Configured(width, height);
}

void OutputSurface::Configured(uint32_t width, uint32_t height) {
  const bool changed =
      !configured_ || static_cast<int>(width) != width_ || static_cast<int>(height) != height_;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  configured_ = true;
  if (!changed) {
    wl_surface_commit(surface_);
    return;
  }
  if (Surface* waiting = std::exchange(waiting_, nullptr)) {
    Show(*waiting, true);
  } else if (black_) {
    ShowBlack();
  }
  if (configured) configured();
}

void OutputSurface::Close(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<OutputSurface*>(data);
  self->closed_ = true;
  if (self->closed) self->closed();
}

void OutputSurface::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  auto* self = static_cast<OutputSurface*>(data);
  if (self->preferred120_ == scale) return;
  self->preferred120_ = scale;
  self->Rescale();
}

int OutputSurface::DeviceWidth() const {
  if (preferred120_ != 0) return static_cast<int>(std::lround(width_ * preferred120_ / 120.0));
  return width_ * display_.OutputScale(output_);
}

int OutputSurface::DeviceHeight() const {
  if (preferred120_ != 0) return static_cast<int>(std::lround(height_ * preferred120_ / 120.0));
  return height_ * display_.OutputScale(output_);
}

void OutputSurface::ApplyScale(int deviceWidth, int deviceHeight) {
  const int scale = display_.OutputScale(output_);
  // One picture pixel per device pixel: the buffer is drawn at the device's
  // size and either marked with the output's whole scale, or, at a
  // fractional scale, fitted to the surface by the viewport.
  const bool whole = preferred120_ == 0 && deviceWidth % scale == 0 && deviceHeight % scale == 0 &&
                     deviceWidth / scale == width_ && deviceHeight / scale == height_;
  if (whole || viewport_ == nullptr) {
    wl_surface_set_buffer_scale(surface_, whole ? scale : 1);
    if (viewport_ != nullptr) wp_viewport_set_destination(viewport_, -1, -1);
  } else {
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, width_, height_);
  }
}

void OutputSurface::Show(Surface& image, bool whole) {
  if (closed_ || image.Empty()) return;
  if (!configured_) {
    waiting_ = &image;
    image.TakeDamage();
    return;
  }
  if (&image != &black_) black_ = Surface();
  ApplyScale(image.Width(), image.Height());
  presenter_.Present(surface_, image, whole);
  if (toplevel_) toplevel_->Activate();
}

void OutputSurface::ShowBlack() {
  if (!configured_) {
    black_ = Surface::Blank(1, 1);
    return;
  }
  // With a viewport one black pixel covers the output; without, a buffer of
  // its size, which the scene's frame reuses.
  if (viewport_ != nullptr) {
    black_ = Surface::Blank(1, 1);
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, width_, height_);
  } else {
    black_ = Surface::Blank(std::max(1, DeviceWidth()), std::max(1, DeviceHeight()));
    ApplyScale(black_.Width(), black_.Height());
  }
  if (!black_.Empty()) presenter_.Present(surface_, black_, true);
  if (toplevel_) toplevel_->Activate();
}

void OutputSurface::Rescale() {
  if (configured_ && configured) configured();
}

}  // namespace vx::platform

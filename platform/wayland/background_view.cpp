#include "platform/wayland/background_view.h"

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

BackgroundView::BackgroundView(WaylandDisplay& display, wl_output* output, Rect area,
                               ViewEvents& events)
    : events_(events),
      surface_(display, output, OutputSurface::Layer::kBackground),
      area_({0, 0, area.width, area.height}) {
  surface_.configured = [this] { Configured(); };
  // The output went: the run sets its scenes up again for those that stay.
  surface_.closed = [this] { events_.Destroyed(); };
  wl_display_flush(display.connection);
}

std::optional<Rect> BackgroundView::Size() const {
  if (surface_.Closed()) return std::nullopt;
  return area_;
}

void BackgroundView::Configured() {
  const int width = surface_.DeviceWidth();
  const int height = surface_.DeviceHeight();
  if (width > 0 && height > 0 && (width != area_.width || height != area_.height)) {
    // The scene is made again at the new size and presented then.
    area_ = {0, 0, width, height};
    presented_ = nullptr;
    events_.Resized(width, height);
    return;
  }
  if (presented_ != nullptr) surface_.Show(*presented_, true);
}

void BackgroundView::Present(Surface& image) {
  const bool fresh = presented_ != &image;
  presented_ = &image;
  if (!surface_.Ready()) {
    // Shown whole once the compositor has configured the surface.
    image.TakeDamage();
    return;
  }
  surface_.Show(image, fresh);
}

}  // namespace vx::platform

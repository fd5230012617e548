#include "platform/wayland/wayland_window.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/wayland/output_surface.h"

namespace vx::platform {

WaylandWindow::WaylandWindow(WaylandDisplay& display, WindowEvents& events)
    : display_(display), events_(events) {}

WaylandWindow::~WaylandWindow() {
  std::erase(display_.fullScreen, this);
  if (surface_) display_.Route(surface_->surface(), nullptr);
  surface_.reset();
  wl_display_flush(display_.connection);
}

void WaylandWindow::Show() {
  wanted_ = true;
  if (!surface_) {
    const std::vector<Rect> monitors = display_.Monitors();
    const size_t index = static_cast<size_t>(monitor_) < monitors.size() ? monitor_ : 0;
    area_ = monitors[index];
    output_ = display_.OutputAt(static_cast<int>(index));
    // The black cover already on this output becomes the window: nothing
    // of the desktop shows in between.
    surface_ = display_.TakeCover(output_);
    if (!surface_) surface_ = std::make_unique<OutputSurface>(display_, output_);
    surface_->configured = [this] { Configured(); };
    // A removed output's surface goes quietly; the run sets its scenes up
    // again for the outputs that stay.
    surface_->closed = [this] { display_.Route(surface_->surface(), nullptr); };
    // A full-screen window the compositor asks to close (the user's close
    // shortcut) ends the run as a key would.
    surface_->closeAsked = [this] { events_.CloseRequested(); };
    display_.Route(surface_->surface(), this);
    if (std::find(display_.fullScreen.begin(), display_.fullScreen.end(), this) ==
        display_.fullScreen.end()) {
      display_.fullScreen.push_back(this);
    }
  }
  if (surface_->Ready()) Configured();
  wl_display_flush(display_.connection);
}

void WaylandWindow::Configured() {
  if (presented_ != nullptr) surface_->Show(*presented_, true);
  if (!std::exchange(shownOnce_, true)) events_.Shown();
}

void WaylandWindow::Hide() {
  // A layer surface without a buffer is unmapped.
  wanted_ = false;
  std::erase(display_.fullScreen, this);
  if (surface_) display_.Route(surface_->surface(), nullptr);
  surface_.reset();
  wl_display_flush(display_.connection);
}

void WaylandWindow::Present(Surface& image) {
  const bool fresh = presented_ != &image;
  presented_ = &image;
  if (!surface_ || !surface_->Ready()) {
    // Shown whole once the compositor has configured the surface.
    image.TakeDamage();
    return;
  }
  surface_->Show(image, fresh);
}

// The window core hears the same key codes from either server.
void WaylandWindow::KeyPressed(uint32_t code, uint32_t) {
  events_.KeyDown(static_cast<int>(code), 0);
}

void WaylandWindow::Clicked(int x, int y) { events_.Clicked(x, y); }

void WaylandWindow::EmbedInto(intptr_t, int, int) {
  throw std::logic_error("Wayland has no windows of other programs to draw in");
}

std::unique_ptr<ControlPeer> WaylandWindow::AddControl(ControlKind, ControlPeer*, const Rect&,
                                                       const std::string&, Alignment,
                                                       ControlEvents&) {
  throw std::logic_error("the saver's windows hold no controls");
}

}  // namespace vx::platform

// The full-screen role of a surface on compositors without layer-shell
// (GNOME's mutter, weston, kiosks): an xdg_toplevel made full-screen on
// its output. The compositor shows it above the windows and panels of that
// output; it asks for the keyboard with xdg-activation where it can. No
// keyboard-shortcuts inhibitor is asked for: GNOME answers one with a
// dialog asking the user, and a saver never shows a prompt.
#pragma once

#include <functional>

#include "platform/wayland/protocols.h"

namespace vx::platform {

class WaylandDisplay;

class ToplevelRole {
 public:
  // Sized as the compositor configures it: width and height in surface
  // units, already acknowledged with serial. The surface is committed after.
  using Configured = std::function<void(uint32_t width, uint32_t height)>;

  ToplevelRole(WaylandDisplay& display, wl_surface* surface, wl_output* output,
               Configured configured, std::function<void()> closeAsked);
  ~ToplevelRole();
  ToplevelRole(const ToplevelRole&) = delete;
  ToplevelRole& operator=(const ToplevelRole&) = delete;

  xdg_surface* xdgSurface() const { return xdgSurface_; }
  // Asks the compositor to give this surface the keyboard (once, after it
  // is mapped): with the token the program was started with, else with one
  // of its own.
  void Activate();

 private:
  static void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel*);
  static void TokenDone(void* data, xdg_activation_token_v1* token, const char* text);

  WaylandDisplay& display_;
  wl_surface* surface_;
  wl_output* output_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  xdg_activation_token_v1* token_ = nullptr;
  Configured configured_;
  std::function<void()> closeAsked_;
  int32_t width_ = 0, height_ = 0;
  bool activated_ = false;
};

}  // namespace vx::platform

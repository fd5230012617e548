#include "platform/wayland/toplevel_role.h"

#include <utility>

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

ToplevelRole::ToplevelRole(WaylandDisplay& display, wl_surface* surface, wl_output* output,
                           Configured configured, std::function<void()> closeAsked)
    : display_(display),
      surface_(surface),
      output_(output),
      configured_(std::move(configured)),
      closeAsked_(std::move(closeAsked)) {
  xdgSurface_ = xdg_wm_base_get_xdg_surface(display.wmBase, surface);
  static const xdg_surface_listener kSurface{SurfaceConfigure};
  xdg_surface_add_listener(xdgSurface_, &kSurface, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  // Bound at version 1, the compositor sends neither bounds nor capabilities.
  static const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, nullptr, nullptr};
  xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
  xdg_toplevel_set_title(toplevel_, "Vexlar");
  xdg_toplevel_set_app_id(toplevel_, "vexlar");
  // Asked for before the first commit, so that the first configure already
  // has the output's size and nothing is ever shown as a plain window.
  xdg_toplevel_set_fullscreen(toplevel_, output);
}

ToplevelRole::~ToplevelRole() {
  if (token_ != nullptr) xdg_activation_token_v1_destroy(token_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
}

void ToplevelRole::ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                     wl_array*) {
  auto* self = static_cast<ToplevelRole*>(data);
  self->width_ = width;
  self->height_ = height;
}

void ToplevelRole::SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* self = static_cast<ToplevelRole*>(data);
  xdg_surface_ack_configure(surface, serial);
  int width = self->width_, height = self->height_;
  // Zero leaves the size to the client: a full-screen window is as large
  // as its output.
  if (width <= 0 || height <= 0) {
    const Rect area = self->display_.OutputLogicalArea(self->output_);
    width = area.width;
    height = area.height;
  }
  self->configured_(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void ToplevelRole::ToplevelClose(void* data, xdg_toplevel*) {
  auto* self = static_cast<ToplevelRole*>(data);
  if (self->closeAsked_) self->closeAsked_();
}

void ToplevelRole::Activate() {
  if (std::exchange(activated_, true) || display_.activation == nullptr) return;
  // The token the launcher handed the program (a terminal, a desktop's
  // launcher) serves one window; the other outputs' windows need none.
  std::string token = display_.TakeStartToken();
  if (!token.empty()) {
    xdg_activation_v1_activate(display_.activation, token.c_str(), surface_);
    return;
  }
  // Started by an idle runner, no one handed a token: the window asks for
  // one of its own. mutter gives a new full-screen window the keyboard
  // with or without it, even over a window the user typed in last; a
  // compositor that holds back windows of background programs (focus-
  // stealing prevention) at least hears the window ask.
  token_ = xdg_activation_v1_get_activation_token(display_.activation);
  static const xdg_activation_token_v1_listener kToken{TokenDone};
  xdg_activation_token_v1_add_listener(token_, &kToken, this);
  xdg_activation_token_v1_set_surface(token_, surface_);
  xdg_activation_token_v1_set_app_id(token_, "vexlar");
  xdg_activation_token_v1_commit(token_);
}

void ToplevelRole::TokenDone(void* data, xdg_activation_token_v1* token, const char* text) {
  auto* self = static_cast<ToplevelRole*>(data);
  xdg_activation_v1_activate(self->display_.activation, text, self->surface_);
  xdg_activation_token_v1_destroy(token);
  self->token_ = nullptr;
}

}  // namespace vx::platform

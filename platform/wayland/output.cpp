/*
 * Gathers what the compositor reports about one output. Each event stores its own part, and Done,
 * which ends a batch, hands the result to the display; before that the fields may mix old and new
 * values.
 */
#include "platform/wayland/output.h"

#include <algorithm>

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

Output::Output(WaylandDisplay& display, uint32_t name, wl_output* output)
    : display(display), name(name), output(output) {
  static const wl_output_listener kOutput{Geometry, Mode, Done, Scale, nullptr, nullptr};
  wl_output_add_listener(output, &kOutput, this);
}

Output::~Output() {
  // The release request exists only from version 3 of the interface.
  if (wl_output_get_version(output) >= 3) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

Rect Output::Area() const {
  // Odd transforms are the quarter turns, flipped or not: a 1920 by 1080 mode with transform 1
  // covers 1080 by 1920.
  const bool turned = transform % 2 == 1;
  return {x, y, turned ? modeHeight : modeWidth, turned ? modeWidth : modeHeight};
}

void Output::Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                      const char*, const char*, int32_t transform) {
  auto* self = static_cast<Output*>(data);
  self->x = x;
  self->y = y;
  self->transform = transform;
}

void Output::Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* self = static_cast<Output*>(data);
  self->modeWidth = width;
  self->modeHeight = height;
}

void Output::Done(void* data, wl_output*) {
  auto* self = static_cast<Output*>(data);
  self->display.OutputDone(*self);
}

void Output::Scale(void* data, wl_output*, int32_t factor) {
  static_cast<Output*>(data)->scale = std::max(1, factor);
}

}  // namespace vx::platform

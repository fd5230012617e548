// One output of the compositor (a monitor) as it tells of itself: its place,
// its current mode, its turn and its scale. The display counts the outputs
// whose description is done as its monitors.
#pragma once

#include <cstdint>

#include "platform/drawing/surface.h"
#include "platform/wayland/protocols.h"

namespace vx::platform {

class WaylandDisplay;

class Output {
 public:
  // Hears what the compositor tells of the output bound as `output` under
  // the global `name`, and tells the display each time it has told all.
  Output(WaylandDisplay& display, uint32_t name, wl_output* output);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Device pixels, as the output shows them (a turned output swaps them).
  Rect Area() const;

  WaylandDisplay& display;
  const uint32_t name;
  wl_output* const output;
  int x = 0, y = 0;
  int modeWidth = 0, modeHeight = 0;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  int scale = 1;
  // The compositor has described the output at least once.
  bool done = false;

 private:
  static void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                       const char*, const char*, int32_t transform);
  static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
  static void Done(void* data, wl_output*);
  static void Scale(void* data, wl_output*, int32_t factor);
};

}  // namespace vx::platform

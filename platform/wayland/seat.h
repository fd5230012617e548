// One seat of the compositor: its keyboard, with the keymap that gives keys
// their meaning, and its pointer. Keys go to the surface that has the
// keyboard (to a box, while one is up), clicks to the surface pressed and
// released on; the display hears where the keyboard goes.
#pragma once

#include <cstdint>

#include "platform/wayland/protocols.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vx::platform {

class WaylandDisplay;

class Seat {
 public:
  // Hears the seat bound as `seat`, and takes its keyboard and pointer as
  // the seat gains them.
  Seat(WaylandDisplay& display, wl_seat* seat);
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  // A surface of ours goes: nothing of the seat points at it any more.
  void Forget(wl_surface* surface);

  WaylandDisplay& display;
  wl_seat* const seat;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_surface* keyboardFocus = nullptr;
  wl_surface* pointerFocus = nullptr;
  // The serial of the pointer's last entry, which setting its look needs.
  uint32_t enterSerial = 0;

 private:
  static void Capabilities(void* data, wl_seat* seat, uint32_t caps);
  static void Name(void*, wl_seat*, const char*) {}
  static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
  void ForgetKeymap();
  static void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*);
  static void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface);
  static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state);
  static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group);
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
  static void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y);
  static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*);
  static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y);
  static void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state);
  static void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, uint32_t) {}
  static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

  double x_ = 0, y_ = 0;
  wl_surface* pressedOn_ = nullptr;
  int buttonsDown_ = 0;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace vx::platform

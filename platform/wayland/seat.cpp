/*
 * Turns one seat's Wayland events into calls on the display and on the surfaces' inputs.
 * Capabilities creates and destroys the keyboard and pointer objects, and their listeners get the
 * Seat as their data. Enter and leave events keep the focus pointers that Key and Button route by.
 * Keymap builds the xkb state, Modifiers keeps it current, and Key reads it. Motion only stores a
 * position, which Button uses once a click is complete.
 */
#include "platform/wayland/seat.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>

#include "platform/wayland/wayland_display.h"

namespace vx::platform {

// The listener is static because libwayland keeps the pointer to it, not a copy. The Seat's own
// address is the callback data, so it must not move while its proxies live.
Seat::Seat(WaylandDisplay& display, wl_seat* seat) : display(display), seat(seat) {
  static const wl_seat_listener kSeat{Capabilities, Name};
  wl_seat_add_listener(seat, &kSeat, this);
}

// Takes down what the seat owns, including the wl_seat handed to the constructor. Destroying the
// proxies also ends their callbacks into this object.
Seat::~Seat() {
  ForgetKeymap();
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
  if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
  if (pointer != nullptr) wl_pointer_destroy(pointer);
  wl_seat_destroy(seat);
}

void Seat::Forget(wl_surface* surface) {
  if (keyboardFocus == surface) keyboardFocus = nullptr;
  if (pointerFocus == surface) pointerFocus = nullptr;
  // With this null, a release that comes after the surface has gone ends in Button before any
  // lookup.
  if (pressedOn_ == surface) pressedOn_ = nullptr;
}

void Seat::Capabilities(void* data, wl_seat* seat, uint32_t caps) {
  auto* self = static_cast<Seat*>(data);
  const bool keys = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointing = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  // The event carries the full set of capabilities each time, so it is compared with what is held;
  // a repeated event changes nothing.
  if (keys && self->keyboard == nullptr) {
    self->keyboard = wl_seat_get_keyboard(seat);
    static const wl_keyboard_listener kKeys{Keymap, KeyboardEnter, KeyboardLeave,
                                            Key,    Modifiers,     RepeatInfo};
    wl_keyboard_add_listener(self->keyboard, &kKeys, self);
  } else if (!keys && self->keyboard != nullptr) {
    wl_keyboard_destroy(self->keyboard);
    self->keyboard = nullptr;
    // A destroyed keyboard proxy delivers no leave event, so the focus is cleared here, before the
    // display hears of it.
    self->keyboardFocus = nullptr;
    self->display.KeyboardRemoved();
  }
  if (pointing && self->pointer == nullptr) {
    self->pointer = wl_seat_get_pointer(seat);
    static const wl_pointer_listener kPointer{PointerEnter, PointerLeave, Motion,     Button,
                                              Axis,         Frame,        AxisSource, AxisStop,
                                              AxisDiscrete, nullptr};
    wl_pointer_add_listener(self->pointer, &kPointer, self);
  } else if (!pointing && self->pointer != nullptr) {
    wl_pointer_destroy(self->pointer);
    self->pointer = nullptr;
    self->pointerFocus = nullptr;
  }
}

// --- The keyboard ----------------------------------------------------------------

// The keys' meaning comes from the compositor's keymap: a box answers Enter
// wherever the keyboard has it (a virtual keyboard numbers its keys as it
// likes).
void Seat::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* self = static_cast<Seat*>(data);
  // The old keymap goes first: if the format is unknown or the mapping fails, state_ stays null
  // and Key reports codes with XKB_KEY_NoSymbol.
  self->ForgetKeymap();
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // The text is needed only while xkb compiles it, so it is unmapped straight after; the
    // descriptor is ours and is closed on every path.
    void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      if (self->xkb_ == nullptr) self->xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
      self->keymap_ =
          xkb_keymap_new_from_string(self->xkb_, static_cast<const char*>(text),
                                     XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      ::munmap(text, size);
      if (self->keymap_ != nullptr) self->state_ = xkb_state_new(self->keymap_);
    }
  }
  ::close(fd);
}

// Nulling both pointers makes a second call harmless, and Key and Modifiers test state_ before
// using it.
void Seat::ForgetKeymap() {
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
}

void Seat::KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  // The keys held now (the one that started the saver, say) are not
  // presses on our surface.
  auto* self = static_cast<Seat*>(data);
  self->keyboardFocus = surface;
  self->display.KeyboardEntered(surface);
}

void Seat::KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  auto* self = static_cast<Seat*>(data);
  self->keyboardFocus = nullptr;
  self->display.KeyboardLeft(surface);
}

void Seat::Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto* self = static_cast<Seat*>(data);
  // Releases are dropped and nothing here repeats keys, so a held key counts as one press.
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  // A modal input takes the key whichever surface has the focus.
  SurfaceInput* input = self->display.modal;
  if (input == nullptr) input = self->display.InputOf(self->keyboardFocus);
  // Key codes of X11 are the kernel's plus 8, as xkb counts them.
  const uint32_t code = key + 8;
  // Enter, 28 to the kernel, is looked up as 36; the symbol also depends on the modifiers and
  // layout last set.
  const xkb_keysym_t sym =
      self->state_ != nullptr ? xkb_state_key_get_one_sym(self->state_, code) : XKB_KEY_NoSymbol;
  if (input != nullptr) input->KeyPressed(code, sym);
}

void Seat::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                     uint32_t locked, uint32_t group) {
  auto* self = static_cast<Seat*>(data);
  // The masks replace the earlier ones rather than adding to them.
  if (self->state_ != nullptr)
    xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

// --- The pointer -----------------------------------------------------------------

void Seat::PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                        wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  self->pointerFocus = surface;
  self->enterSerial = serial;
  // The entry's position is stored too, so a click without any motion has a place.
  self->x_ = wl_fixed_to_double(x);
  self->y_ = wl_fixed_to_double(y);
  // Comes after the focus and serial are stored, as setting the cursor needs the latest entry's
  // serial.
  self->display.ApplyCursor();
}

void Seat::PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  auto* self = static_cast<Seat*>(data);
  self->pointerFocus = nullptr;
  // A press from before the pointer left cannot become a click when it returns.
  self->pressedOn_ = nullptr;
}

void Seat::Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  self->x_ = wl_fixed_to_double(x);
  self->y_ = wl_fixed_to_double(y);
}

void Seat::Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  auto* self = static_cast<Seat*>(data);
  // A click is a press and a release over the same surface, as on X11; the
  // wheel turns come as axis events and click nothing.
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
    // Only the first button down picks the surface. Left down, right down, left up, right up
    // counts 1, 2, 1, 0 and gives one click, at the last release.
    if (self->buttonsDown_++ == 0) self->pressedOn_ = self->pointerFocus;
    return;
  }
  // A release whose press was not counted leaves 0, not -1, which would spoil the next press.
  self->buttonsDown_ = std::max(0, self->buttonsDown_ - 1);
  if (self->buttonsDown_ != 0) return;
  wl_surface* on = std::exchange(self->pressedOn_, nullptr);
  if (on == nullptr || on != self->pointerFocus) return;
  WaylandDisplay& display = self->display;
  SurfaceInput* input = display.InputOf(on);
  // Unlike keys, clicks elsewhere are dropped while a modal input is up, not redirected to it.
  if (display.modal != nullptr && input != display.modal) return;
  if (input != nullptr) {
    const double scale = display.ScaleOfSurface(on);
    // Positions arrive in surface coordinates; at scale 1.5, x 100.5 becomes 150.75 and is cut to
    // 150.
    input->Clicked(static_cast<int>(self->x_ * scale), static_cast<int>(self->y_ * scale));
  }
}

}  // namespace vx::platform

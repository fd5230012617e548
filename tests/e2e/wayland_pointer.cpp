// A pointer for the Wayland end-to-end tests: a virtual pointer that moves
// to a point of the compositor's layout and, if asked, clicks there. Headless
// sway has no pointer of its own; wtype only types.
//
//   wayland_pointer LAYOUT_WxH X,Y [click]
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "wayland_bind.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

zwlr_virtual_pointer_manager_v1* g_manager = nullptr;
wl_seat* g_seat = nullptr;

// The first seat is the one pointed with.
void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  BindIf(registry, name, interface, zwlr_virtual_pointer_manager_v1_interface, g_manager) ||
      BindIf(registry, name, interface, wl_seat_interface, g_seat);
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The compositor tells clients of a new pointer asynchronously; each step
// waits long enough for them to have it, as wtype -s does for keys.
void Settle(wl_display* display) {
  wl_display_roundtrip(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace

int main(int argc, char** argv) {
  unsigned width = 0, height = 0, x = 0, y = 0;
  if (argc < 3 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2 ||
      std::sscanf(argv[2], "%u,%u", &x, &y) != 2 || width == 0 || height == 0) {
    std::fprintf(stderr, "usage: wayland_pointer LAYOUT_WxH X,Y [click]\n");
    return 2;
  }
  const bool click = argc > 3 && std::strcmp(argv[3], "click") == 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland_pointer: no compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener kRegistry{Global, GlobalRemove};
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (g_manager == nullptr) {
    std::fprintf(stderr, "wayland_pointer: the compositor has no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
  Settle(display);
  zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, width, height);
  zwlr_virtual_pointer_v1_frame(pointer);
  Settle(display);
  if (click) {
    zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    Settle(display);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}

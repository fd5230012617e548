// A stand-in for a screen locker in the end-to-end tests: it takes the
// keyboard and pointer grabs of the X server, says "grabbed", and holds them
// until it is killed.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  xcb_window_t root = it.data->root;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto* keyboard = xcb_grab_keyboard_reply(
        c,
        xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    auto* pointer = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 1, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    bool ok = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
              pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    std::free(pointer);
    if (ok) {
      std::printf("grabbed\n");
      std::fflush(stdout);
      for (;;) pause();
    }
    usleep(50000);
  }
  return 2;
}

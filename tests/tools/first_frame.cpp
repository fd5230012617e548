// Measures how long a program takes from its start to its first frame on the
// screen: it starts the command, then reads one pixel of the root window
// every millisecond until that pixel has the expected colour, prints the
// time in milliseconds, and ends the command with SIGTERM. With "changed"
// for the colour, it waits instead until any pixel of the screen's middle
// row or column differs from what the screen showed before the start; with
// "row", until any pixel of row Y does.
//   first_frame X Y RRGGBB|changed|row command [arguments...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "timed_start.h"

namespace {

uint32_t PixelAt(xcb_connection_t* c, xcb_window_t root, int x, int y) {
  auto* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr);
  if (reply == nullptr) return 0xFFFFFFFF;
  uint32_t pixel = 0;
  if (xcb_get_image_data_length(reply) >= 4) std::memcpy(&pixel, xcb_get_image_data(reply), 4);
  std::free(reply);
  return pixel & 0x00FFFFFF;
}

// The screen's row y and, when asked for, its middle column, as the server
// has them now.
std::vector<uint32_t> Cross(xcb_connection_t* c, xcb_screen_t* screen, int y, bool column) {
  std::vector<uint32_t> pixels;
  const int w = screen->width_in_pixels, h = screen->height_in_pixels;
  std::vector<xcb_get_image_cookie_t> cookies = {
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, static_cast<int16_t>(y),
                    static_cast<uint16_t>(w), 1, ~0u)};
  if (column) {
    cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                    static_cast<int16_t>(w / 2), 0, 1, static_cast<uint16_t>(h),
                                    ~0u));
  }
  for (xcb_get_image_cookie_t cookie : cookies) {
    auto* reply = xcb_get_image_reply(c, cookie, nullptr);
    if (reply == nullptr) continue;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    pixels.insert(pixels.end(), data, data + xcb_get_image_data_length(reply) / 4);
    std::free(reply);
  }
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Watch> watch =
      ReadWatch(argc, argv, "first_frame X Y RRGGBB|changed|row command [arguments...]");
  if (!watch) return 2;
  const int x = watch->x, y = watch->y;
  const bool rowOnly = std::strcmp(watch->what, "row") == 0;
  const bool anyChange = rowOnly || std::strcmp(watch->what, "changed") == 0;
  const uint32_t expected = watch->colour;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 3;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t root = screen->root;
  const int watchedRow = rowOnly ? y : screen->height_in_pixels / 2;
  auto cross = [&] { return Cross(c, screen, watchedRow, !rowOnly); };
  const std::vector<uint32_t> before = anyChange ? cross() : std::vector<uint32_t>();
  auto shown = [&] { return anyChange ? cross() != before : PixelAt(c, root, x, y) == expected; };

  const double elapsed = MillisecondsUntilShown(watch->command, shown, std::chrono::milliseconds(1));
  if (elapsed < 0) {
    std::printf("never\n");
    return 1;
  }
  std::printf("%.1f\n", elapsed);
  return 0;
}

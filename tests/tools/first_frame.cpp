// Measures how long a program takes from its start to its first frame on the
// screen: it starts the command, then reads one pixel of the root window
// every millisecond until that pixel has the expected colour, prints the
// time in milliseconds, and ends the command with SIGTERM.
//   first_frame X Y RRGGBB command [arguments...]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: first_frame X Y RRGGBB command [arguments...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const uint32_t expected = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 3;
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    execv(argv[4], argv + 4);
    _exit(127);
  }
  double elapsed = -1;
  for (int i = 0; i < 10000; ++i) {
    if (PixelAt(c, root, x, y) == expected) {
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
      break;
    }
    usleep(1000);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (elapsed < 0) {
    std::printf("never\n");
    return 1;
  }
  std::printf("%.1f\n", elapsed);
  return 0;
}

// The Wayland counterpart of first_frame: starts a command, then copies one
// pixel of the first output through the compositor's screencopy, again and
// again (each copy waits for the compositor's next frame), until it has the
// expected colour; prints the time in milliseconds from the start, and ends
// the command with SIGTERM.
//   wayland_first_frame X Y RRGGBB command [arguments...]
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "../tools/timed_start.h"
#include "wayland_bind.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace {

zwlr_screencopy_manager_v1* g_copier = nullptr;
wl_shm* g_shm = nullptr;
wl_output* g_output = nullptr;

// The first output is the one watched.
void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  BindIf(registry, name, interface, zwlr_screencopy_manager_v1_interface, g_copier) ||
      BindIf(registry, name, interface, wl_shm_interface, g_shm) ||
      BindIf(registry, name, interface, wl_output_interface, g_output);
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

// One copy of a one-pixel region.
struct Copy {
  wl_buffer* buffer = nullptr;
  bool done = false, ok = false;
};

void Buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t, uint32_t, uint32_t, uint32_t) {
  zwlr_screencopy_frame_v1_copy(frame, static_cast<Copy*>(data)->buffer);
}
void Flags(void*, zwlr_screencopy_frame_v1*, uint32_t) {}
void Ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  auto* copy = static_cast<Copy*>(data);
  copy->done = copy->ok = true;
}
void Failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->done = true; }

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Watch> watch =
      ReadWatch(argc, argv, "wayland_first_frame X Y RRGGBB command [arguments...]");
  if (!watch) return 2;
  const int x = watch->x, y = watch->y;
  const uint32_t expected = watch->colour;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 3;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener kRegistry{Global, GlobalRemove};
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (g_copier == nullptr || g_shm == nullptr || g_output == nullptr) return 3;
  // One pixel's buffer, 4 bytes, reused for every copy.
  const int fd = memfd_create("first-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 4) != 0) return 3;
  auto* pixel = static_cast<uint32_t*>(mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  wl_shm_pool* pool = wl_shm_create_pool(g_shm, fd, 4);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);

  auto shown = [&] {
    Copy copy;
    copy.buffer = buffer;
    zwlr_screencopy_frame_v1* frame =
        zwlr_screencopy_manager_v1_capture_output_region(g_copier, 0, g_output, x, y, 1, 1);
    static const zwlr_screencopy_frame_v1_listener kFrame{Buffer,  Flags,   Ready,  Failed,
                                                          nullptr, nullptr, nullptr};
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrame, &copy);
    while (!copy.done && wl_display_dispatch(display) >= 0) {
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    return copy.ok && (*pixel & 0x00FFFFFF) == expected;
  };
  // Each copy waits for the compositor's next frame: no pause between them.
  const double found = MillisecondsUntilShown(watch->command, shown, std::chrono::microseconds(0));
  if (found < 0) {
    std::fprintf(stderr, "wayland_first_frame: the colour never showed\n");
    return 1;
  }
  std::printf("%.1f\n", found);
  return 0;
}

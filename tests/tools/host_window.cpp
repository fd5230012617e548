// A stand-in for the program that asks for a preview: it makes a window,
// prints its decimal id for the preview to be started with, and then waits
// for a command on standard input.
//
//   preview_host [--size WxH] [--at X,Y] [--in-dialog] [--pixmap] [--input-only]
//
// The window is grey, so any part of it that a preview fails to cover shows.
// With --in-dialog it is a child of a larger top-level window, the way a
// settings dialog holds its sample monitor, and the printed id is the
// child's.
//
// Ids that name something no preview can be drawn into, for the preview to
// be offered instead, each printed on a line of its own after the host's:
//   --pixmap      "pixmap ID": a pixmap of the host's size
//   --input-only  "input-only ID": a mapped input-only window over the host
//
// Commands, one a line:
//   destroy     destroys the top-level window (and with it the host) and exits
//   disconnect  closes the X connection without destroying anything, so the
//               server takes the windows away, and stays alive until the
//               end of input
//   resize WxH  gives the host that size (a dialog around it grows or
//               shrinks with it)
// The end of input and SIGTERM destroy the windows and exit; SIGKILL leaves
// the clean-up to the X server.
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kGrey = 0x808080;
constexpr int kDialogMargin = 24;

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

struct Options {
  int width = 152, height = 112;
  int x = 0, y = 0;
  bool inDialog = false;
  bool pixmap = false;
  bool inputOnly = false;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: preview_host [--size WxH] [--at X,Y] [--in-dialog] [--pixmap] "
               "[--input-only]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 ||
          options.width <= 0 || options.height <= 0) {
        Usage();
      }
    } else if (arg == "--at" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &options.x, &options.y) != 2) Usage();
    } else if (arg == "--in-dialog") {
      options.inDialog = true;
    } else if (arg == "--pixmap") {
      options.pixmap = true;
    } else if (arg == "--input-only") {
      options.inputOnly = true;
    } else {
      Usage();
    }
  }
  return options;
}

xcb_window_t MakeWindow(xcb_connection_t* c, xcb_window_t parent, const xcb_screen_t* screen, int x,
                        int y, int width, int height, uint32_t events) {
  xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {kGrey, events};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  return window;
}

// Gives the host a new size, and the dialog around it, if any, the same
// margins as before.
void Resize(xcb_connection_t* c, xcb_window_t top, xcb_window_t host, const std::string& size) {
  int width = 0, height = 0;
  if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    std::fprintf(stderr, "preview_host: resize WxH\n");
    return;
  }
  const uint32_t mask = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  if (top != host) {
    const uint32_t outer[] = {static_cast<uint32_t>(width + 2 * kDialogMargin),
                              static_cast<uint32_t>(height + 3 * kDialogMargin)};
    xcb_configure_window(c, top, mask, outer);
  }
  const uint32_t inner[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(c, host, mask, inner);
  xcb_flush(c);
}

// Waits until the host is on screen, so that whoever starts a preview in it
// can also look at it.
bool WaitForExpose(xcb_connection_t* c, xcb_window_t host) {
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE &&
                   reinterpret_cast<xcb_expose_event_t*>(event)->window == host;
    std::free(event);
    if (exposed) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "preview_host: cannot open the display\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;

  xcb_window_t top;
  xcb_window_t host;
  if (options.inDialog) {
    top = MakeWindow(c, screen->root, screen, options.x, options.y,
                     options.width + 2 * kDialogMargin, options.height + 3 * kDialogMargin, 0);
    host = MakeWindow(c, top, screen, kDialogMargin, kDialogMargin, options.width, options.height,
                      XCB_EVENT_MASK_EXPOSURE);
    xcb_map_window(c, host);
  } else {
    top = host = MakeWindow(c, screen->root, screen, options.x, options.y, options.width,
                            options.height, XCB_EVENT_MASK_EXPOSURE);
  }
  // Made before the host is shown: by the time its id is printed, they exist.
  std::string printed = std::to_string(host) + "\n";
  if (options.pixmap) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root,
                      static_cast<uint16_t>(options.width), static_cast<uint16_t>(options.height));
    printed += "pixmap " + std::to_string(pixmap) + "\n";
  }
  if (options.inputOnly) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, 0, window, screen->root, static_cast<int16_t>(options.x),
                      static_cast<int16_t>(options.y), static_cast<uint16_t>(options.width),
                      static_cast<uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, window);
    printed += "input-only " + std::to_string(window) + "\n";
  }
  const char title[] = "Preview host";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, top, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof title - 1, title);
  xcb_map_window(c, top);
  xcb_flush(c);
  if (!WaitForExpose(c, host)) return 1;
  // All at once: the reader takes the output as complete once it is there.
  std::fputs(printed.c_str(), stdout);
  std::fflush(stdout);

  if (::pipe(g_signalPipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);

  std::string pending;
  bool connected = true;
  auto destroyAndExit = [&] {
    if (connected) {
      xcb_destroy_window(c, top);
      xcb_flush(c);
      xcb_disconnect(c);
    }
    return 0;
  };
  for (;;) {
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                     {g_signalPipe[0], POLLIN, 0},
                     {connected ? xcb_get_file_descriptor(c) : -1, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[1].revents) return destroyAndExit();
    if (fds[2].revents) {
      // Nothing here needs the events; reading them keeps the queue short.
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
      if (xcb_connection_has_error(c)) return 1;
    }
    if (fds[0].revents) {
      char buffer[256];
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) return destroyAndExit();
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line == "destroy") return destroyAndExit();
        if (line == "disconnect" && connected) {
          xcb_disconnect(c);
          connected = false;
        }
        if (line.rfind("resize ", 0) == 0 && connected) Resize(c, top, host, line.substr(7));
      }
    }
  }
}

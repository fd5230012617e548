// Presenting into a window the program did not make: a plain X window of
// another client's, on an X server of the test's own. What reaches the
// window is read back from the server.
#include "platform/x11/presenter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace vx::platform {
namespace {

// An Xvfb of the test's own, and a connection to it; nothing when Xvfb
// cannot be started here.
class PrivateServer {
 public:
  PrivateServer() {
    // Servers started at the same moment by other tests may pick the same
    // display number; the loser gives up, and another try finds a free one.
    // A server that goes while we talk to it must fail the call, not end
    // the test program.
    ::signal(SIGPIPE, SIG_IGN);
    for (int attempt = 0; attempt < 10 && connection_ == nullptr; ++attempt) Start();
  }
  ~PrivateServer() { Stop(); }

  void Start() {
    Stop();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x200x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    char number[16] = {};
    const ssize_t got = ::read(pipeFds[0], number, sizeof number - 1);
    ::close(pipeFds[0]);
    if (got <= 0) return;
    display_ = ":" + std::string(number, static_cast<size_t>(got - (number[got - 1] == '\n')));
    connection_ = xcb_connect(display_.c_str(), nullptr);
    // The server that answers must be ours and stay: one round trip.
    if (!xcb_connection_has_error(connection_)) {
      free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    if (xcb_connection_has_error(connection_)) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
    }
  }
  void Stop() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  xcb_connection_t* connection() const { return connection_; }

  // A plain window of the given size, mapped, as another program would make.
  xcb_window_t MakeWindow(int width, int height) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t background = 0x0000FF;  // blue, so black drawn on it shows
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    xcb_map_window(connection_, window);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return window;
  }

  uint32_t PixelAt(xcb_window_t window, int x, int y) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                          static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1,
                                          ~0u),
                            nullptr),
        &free);
    if (!image) return 0xFFFFFFFF;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0x00FFFFFF;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
};

uint32_t Pattern(int x, int y) { return static_cast<uint32_t>(x * 0x010203 + y * 0x030201) & 0xFFFFFF; }

Surface PatternSurface(int width, int height) {
  Surface surface = Surface::Blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) surface.SetPixel(x, y, Pattern(x, y));
  }
  return surface;
}

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.connection() == nullptr) GTEST_SKIP() << "no Xvfb to present into";
  }
  PrivateServer server;
};

TEST_F(PresenterTest, ASurfaceGoesIntoAForeignWindowExactly) {
  const xcb_window_t window = server.MakeWindow(64, 48);
  Presenter presenter(server.connection(), window, SharedSegments::For(server.connection()));
  ASSERT_TRUE(presenter.Usable());
  Surface image = PatternSurface(64, 48);
  const uint32_t* before = image.Bits();
  presenter.Adopt(image);
  // The pixels moved into memory shared with the server, keeping their values.
  EXPECT_NE(image.Bits(), before);
  EXPECT_EQ(image.Pixel(10, 7), Pattern(10, 7));
  presenter.Put(image, {image.Bounds()});
  for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {31, 20}, {5, 40}}) {
    EXPECT_EQ(server.PixelAt(window, x, y), Pattern(x, y)) << x << "," << y;
  }
}

// A surface made in shared memory from the start is shown from there: the
// first frame costs no copy of the picture.
TEST_F(PresenterTest, ASurfaceMadeSharedIsShownWithoutACopy) {
  const xcb_window_t window = server.MakeWindow(64, 48);
  auto segments = SharedSegments::For(server.connection());
  ASSERT_NE(segments, nullptr);
  Presenter presenter(server.connection(), window, segments);
  Surface image = segments->Make(64, 48);
  ASSERT_FALSE(image.Empty());
  EXPECT_EQ(image.Pixel(3, 3), 0u);  // made black
  BitBlt(image, 0, 0, 64, 48, PatternSurface(64, 48), 0, 0, SRCCOPY);
  const uint32_t* before = image.Bits();
  presenter.Adopt(image);
  EXPECT_EQ(image.Bits(), before);
  presenter.Put(image, {image.Bounds()});
  EXPECT_EQ(server.PixelAt(window, 10, 7), Pattern(10, 7));
  // The segment leaves with its last surface.
  image = Surface();
  EXPECT_EQ(segments->Find(before), 0u);
}

TEST_F(PresenterTest, OnlyTheGivenRectanglesChangeAndBeyondThePictureIsBlack) {
  const xcb_window_t window = server.MakeWindow(80, 60);
  Presenter presenter(server.connection(), window, SharedSegments::For(server.connection()));
  Surface image = PatternSurface(64, 48);
  presenter.Adopt(image);
  BitBlt(image, 0, 0, 64, 48, NoSurface(), 0, 0, BLACKNESS);
  presenter.Put(image, {{10, 10, 4, 4}, {70, 50, 10, 10}});
  EXPECT_EQ(server.PixelAt(window, 11, 11), 0u);          // put: black now
  EXPECT_EQ(server.PixelAt(window, 20, 20), 0x0000FFu);   // not put: still the window's own
  EXPECT_EQ(server.PixelAt(window, 75, 55), 0u);          // beyond the picture: black
}

// Without shared memory (a surface that was never adopted, as with a server
// on another machine) the same pixels arrive through the connection.
TEST_F(PresenterTest, WithoutSharedMemoryThePixelsGoThroughTheConnection) {
  const xcb_window_t window = server.MakeWindow(300, 180);
  Presenter presenter(server.connection(), window, nullptr);
  Surface unused = PatternSurface(300, 180);
  presenter.Adopt(unused);  // nothing to share it through: it stays where it is
  Surface image = PatternSurface(300, 180);
  presenter.Put(image, {image.Bounds()});
  for (auto [x, y] : {std::pair{0, 0}, {299, 179}, {150, 90}}) {
    EXPECT_EQ(server.PixelAt(window, x, y), Pattern(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace vx::platform

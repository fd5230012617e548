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
  explicit PrivateServer(int depth = 24) : depth_(depth) {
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
      const std::string screen = "320x200x" + std::to_string(depth_);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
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
    return depth_ >= 32 ? pixel & 0x00FFFFFF : pixel & ((1u << depth_) - 1);
  }

 private:
  int depth_;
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

// Each 8-bit channel as the nearest of ten bits' levels, in a 30-bit
// screen's places (red highest).
uint32_t TenBits(uint32_t rgb) {
  auto ten = [](uint32_t v) { return (v * 1023 + 127) / 255; };
  return ten(rgb >> 16 & 0xFF) << 20 | ten(rgb >> 8 & 0xFF) << 10 | ten(rgb & 0xFF);
}

// Screens of other depths: 30-bit colour (ten bits a channel) takes every
// pixel converted, through shared memory and through the connection alike;
// colours the pictures cannot be shown in are refused, saying why.
TEST(PresenterDepths, DeepColourIsConvertedAndTooFewColoursAreRefused) {
  struct Case {
    const char* name;
    int depth;
    bool usable;
    bool native;
    uint32_t (*expected)(uint32_t);
  } cases[] = {
      {"24-bit", 24, true, true, [](uint32_t rgb) { return rgb; }},
      {"30-bit", 30, true, false, TenBits},
      {"16-bit", 16, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateServer server(c.depth);
    if (server.connection() == nullptr) GTEST_SKIP() << "no Xvfb to present into";
    const xcb_window_t window = server.MakeWindow(64, 48);
    for (bool shared : {true, false}) {
      SCOPED_TRACE(shared ? "through shared memory" : "through the connection");
      Presenter presenter(server.connection(), window,
                          shared ? SharedSegments::For(server.connection()) : nullptr);
      ASSERT_EQ(presenter.Usable(), c.usable) << presenter.Format().Why();
      if (!c.usable) {
        EXPECT_NE(presenter.Format().Why().find(std::to_string(c.depth) + "-bit colour"),
                  std::string::npos)
            << presenter.Format().Why();
        continue;
      }
      EXPECT_EQ(presenter.Format().Native(), c.native);
      Surface image = PatternSurface(64, 48);
      image.SetPixel(1, 1, 0x00FFFFFF);
      image.SetPixel(2, 1, 0x00FF0000);
      image.SetPixel(3, 1, 0x0000FF00);
      image.SetPixel(4, 1, 0x000000FF);
      presenter.Adopt(image);
      presenter.Put(image, {image.Bounds()});
      for (auto [x, y] :
           {std::pair{0, 0}, {63, 47}, {31, 20}, {5, 40}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}) {
        EXPECT_EQ(server.PixelAt(window, x, y), c.expected(image.Pixel(x, y))) << x << "," << y;
      }
      // Only the rectangle given changes; beyond the picture is black.
      BitBlt(image, 0, 0, 64, 48, NoSurface(), 0, 0, BLACKNESS);
      image.SetPixel(10, 10, 0x00808080);
      presenter.Put(image, {{10, 10, 1, 1}, {60, 40, 10, 10}});
      EXPECT_EQ(server.PixelAt(window, 10, 10), c.expected(0x00808080));
      EXPECT_EQ(server.PixelAt(window, 31, 20), c.expected(Pattern(31, 20)));
      EXPECT_EQ(server.PixelAt(window, 62, 42), 0u);
    }
  }
}

}  // namespace
}  // namespace vx::platform

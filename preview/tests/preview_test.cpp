#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/forms.h"
#include "platform/drawing/surface.h"
#include "platform/testing/bmp.h"
#include "platform/testing/null_test_platform.h"
#include "preview/preview_screen.h"
#include "state/run_state.h"
#include "state/settings.h"
#include "surfaces/surfaces.h"

namespace vx {
namespace {

using testing::MessageOf;

constexpr const char* kRunError = "Error Running Preview Window.";
constexpr const char* kInitError = "Error Initializing Previw Window";
constexpr const char* kStripError = "Failure In Creating Preview Sprite DC";

// Every cel of the test strip has a colour of its own; the one-pixel frame
// around and between the cels is white, so a copy that starts a pixel off
// brings white into the picture.
uint32_t CelColour(int cel) { return 0x1A0000u * static_cast<uint32_t>(cel + 1) + 0x0040A0u; }
constexpr uint32_t kFrame = 0xFFFFFF;
constexpr int kStripWidth = 1 + 126 * 9 + 1, kStripHeight = 1 + 78 + 1;

void WriteStrip(const std::filesystem::path& path) {
  std::vector<uint32_t> pixels(kStripWidth * kStripHeight, kFrame);
  for (int cel = 0; cel < 9; ++cel) {
    for (int y = 1; y <= 78; ++y) {
      for (int x = 1 + 126 * cel; x < 1 + 126 * (cel + 1); ++x) {
        pixels[y * kStripWidth + x] = CelColour(cel);
      }
    }
  }
  vx::testing::WriteBmp(path.string(), kStripWidth, kStripHeight, pixels);
}

// The whole image: the given colour on the cel's rectangle at (13, 17),
// black everywhere else.
void ExpectImage(const platform::Surface& image, int width, int height, uint32_t celColour) {
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inCel = x >= 13 && x < 13 + 126 && y >= 17 && y < 17 + 78;
      const uint32_t expected = inCel ? celColour : 0;
      if (image.Pixel(x, y) != expected && wrong++ < 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << image.Pixel(x, y)
                      << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() { WriteStrip(StripPath()); }

  std::filesystem::path StripPath() const { return backend.folders.dataDir() / "potpreview.bmp"; }

  struct HostCase {
    const char* commandLine;
    int32_t host;
    bool box;  // the run's error box for a number too large
  };
  void ExpectHosts(const std::vector<HostCase>& cases) {
    for (const HostCase& c : cases) {
      SCOPED_TRACE(c.commandLine);
      backend.boxes.clear();
      EXPECT_EQ(FindHostWindow(backend, c.commandLine), c.host);
      EXPECT_EQ(Messages(),
                c.box ? std::vector<std::string>{kRunError} : std::vector<std::string>{});
    }
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& box : backend.boxes) messages.push_back(MessageOf(box));
    return messages;
  }

  vx::testing::NullTestPlatform backend;
  // The size of a settings panel's sample monitor.
  std::array<int32_t, 4> hostRect{0, 0, 152, 112};
};

TEST_F(PreviewTest, TheHostIsTheLongestNumericTailOfTheCommandLine) {
  ExpectHosts({
      {"/p 1234", 1234, false},             // the usual form
      {"/p:1234", 1234, false},             // a colon instead of a blank
      {"/P 1234", 1234, false},             // the switch's case does not matter
      {"/p 12a4", 4, false},                // only the tail after the last non-digit
      {"/p 12 34", 34, false},              // two numbers are not one
      {"/p -5", -5, false},                 // a sign belongs to the number
      {"/p 2.5", 2, false},                 // halves go to the even neighbour
      {"/p 3.5", 4, false},                 // ... up or down
      {"/p 2147483647", INT32_MAX, false},  // the largest that fits
      {"/p 2147483648", 0, true},           // one past 32 bits
      {"/p 99999999999", 0, true},          // far past
      {"/p", 0, false},                     // no number at all
      {"/p abc", 0, false},                 // nothing numeric
      {"", 0, false},                       // an empty command line
  });
}

// The Linux saver frameworks pass window ids in hexadecimal.
TEST_F(PreviewTest, AHexadecimalIdAfter0xIsReadAsOne) {
  ExpectHosts({
      {"/p 0x1A", 0x1A, false},
      {"/p 0X1a", 0x1A, false},                     // either case, in the prefix and the digits
      {"--window-id 0x3a00007", 0x3a00007, false},  // as a framework's settings dialog passes it
      {"/p 0x1e5", 0x1e5, false},                   // e is a digit here, no exponent
      {"/p 0x0000000001A", 0x1A, false},            // leading zeros add nothing
      {"/p 0x7FFFFFFF", INT32_MAX, false},          // the largest that fits
      {"/p 0x80000000", 0, true},                   // one past: not the decimal 80000000
      {"/p 0x100000000", 0, true},                  // past 32 bits altogether
      {"/p 0x", 0, false},                          // no digits
      {"/p 0x1G", 0, false},                        // not a hexadecimal digit
      {"/p 0x1A 5", 5, false},                      // only the last word counts
  });
}

// Without a host window to show it in, the preview ends before any window of
// its own is made: a window made first would be left standing on its own.
TEST_F(PreviewTest, WithoutAUsableHostTheRunEndsBeforeAnyWindowIsMade) {
  struct Case {
    const char* commandLine;
    std::vector<std::string> messages;
    bool strip;  // whether the strip was there to load
  };
  const Case cases[] = {
      {"/p", {}, true},
      {"/p 0", {}, true},
      {"/p -5", {}, true},
      {"/p 99999999999", {kRunError}, true},
      {"/p 0", {kStripError}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    if (!c.strip) std::filesystem::remove(StripPath());
    RunState run;
    Settings settings;
    PreviewRun preview;
    backend.boxes.clear();
    int cleanUps = 0;
    bool stripLoaded = false;
    const auto windowsBefore = backend.windows.windows.size();
    EXPECT_THROW(RunPreview(backend, run, settings, c.commandLine, preview,
                            [&] {
                              ++cleanUps;
                              stripLoaded = !preview.surfaces.spriteDC.Empty();
                              backend.End();
                            }),
                 platform::EndOfProgram);
    EXPECT_EQ(run.runMode, 4);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(cleanUps, 1);
    // The strip is loaded first, so the clean-up has it to release.
    EXPECT_EQ(stripLoaded, c.strip);
    EXPECT_EQ(backend.windows.windows.size(), windowsBefore);
  }
  EXPECT_EQ(backend.ends, 5);

  // A clean-up that came back would still leave no window behind.
  RunState run;
  PreviewRun preview;
  int cleanUps = 0;
  const auto windowsBefore = backend.windows.windows.size();
  RunPreview(backend, run, Settings(), "/p 0", preview, [&] { ++cleanUps; });
  EXPECT_EQ(cleanUps, 1);
  EXPECT_EQ(backend.windows.windows.size(), windowsBefore);
}

TEST_F(PreviewTest, TheImageIsCentredInTheHostWithHalvesToEven) {
  struct Case {
    std::array<int32_t, 4> hostRect;
    int32_t x, y;
  };
  const Case cases[] = {
      {{0, 0, 152, 112}, 13, 17},
      {{0, 0, 153, 113}, 14, 18},    // 13.5 and 17.5 go up to the even neighbour
      {{0, 0, 151, 111}, 12, 16},    // 12.5 and 16.5 go down to it
      {{0, 0, 100, 60}, -13, -9},    // a host smaller than the image
      {{40, 30, 192, 142}, 13, 17},  // only the size counts, not the place
  };
  const platform::Surface noStrip;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.hostRect));
    PreviewScreen window(backend, c.hostRect, noStrip, nullptr);
    const sprite& one = window.sprites[1];
    EXPECT_EQ(one.XCoord, c.x);
    EXPECT_EQ(one.YCoord, c.y);
    EXPECT_EQ(one.CelWidth, 126);
    EXPECT_EQ(one.CelHeight, 78);
    EXPECT_EQ(one.CelCount, 9);
    EXPECT_EQ(one.CelNum, 1);
    // The window's picture has the host's size, black until the first tick.
    ExpectImage(window.image, c.hostRect[2] - c.hostRect[0], c.hostRect[3] - c.hostRect[1], 0);
  }
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(PreviewTest, ACoordinateBeyond32BitsIsReportedAndTheOtherIsStillCentred) {
  const platform::Surface noStrip;
  PreviewScreen window(backend, {INT32_MAX, 0, INT32_MIN, 112}, noStrip, nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{kInitError});
  EXPECT_EQ(window.sprites[1].XCoord, 0);  // as it was before the step
  EXPECT_EQ(window.sprites[1].YCoord, 17);
  // The ticks go on, with whatever picture the window could have.
  window.previewtimer_Timer();
  EXPECT_EQ(window.sprites[1].CelNum, 2);
}

class PreviewTickTest : public PreviewTest {
 protected:
  PreviewTickTest() { LoadPics(backend, settings, SurfaceSet::kPreview, 0, 0, surfaces); }

  // A window on the loaded strip, as large as the host, the way embedding
  // sizes it.
  std::unique_ptr<PreviewScreen> MakeWindow() {
    auto window = std::make_unique<PreviewScreen>(backend, hostRect, surfaces.spriteDC, [this] {
      ++cleanUps;
      backend.End();
    });
    window->ResizeEmbedded(hostRect[2], hostRect[3]);
    return window;
  }

  Settings settings;
  SceneSurfaces surfaces;
  int cleanUps = 0;
};

TEST_F(PreviewTickTest, EachTickShowsTheNextCelAndTheCountWrapsAfterNine) {
  ASSERT_FALSE(surfaces.spriteDC.Empty());
  auto window = MakeWindow();
  window->Load();
  EXPECT_TRUE(window->previewtimer.Enabled());
  EXPECT_EQ(window->previewtimer.Interval(), 70);
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    window->previewtimer_Timer();
    const int cel = (1 + k) % 9;
    EXPECT_EQ(window->sprites[1].CelNum, cel);
    ExpectImage(window->image, 152, 112, CelColour(cel));
  }
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(PreviewTickTest, WithoutTheStripTheWindowStaysBlackWhileTheCountGoesOn) {
  auto window = MakeWindow();
  FreeDC(surfaces.spriteDC);  // what a failed load leaves
  window->Load();
  for (int k = 1; k <= 3; ++k) window->previewtimer_Timer();
  EXPECT_EQ(window->sprites[1].CelNum, 4);
  ExpectImage(window->image, 152, 112, 0);
}

// A settings panel that changes size takes the preview along: the window
// and its picture follow the host, and the image stays where it was placed.
TEST_F(PreviewTickTest, TheWindowFollowsItsHostsSize) {
  struct Case {
    const char* name;
    int width, height;  // the host's new client size
    int followed[2];    // the window's size after it
  };
  const Case cases[] = {
      {"larger", 300, 200, {300, 200}},
      {"wider only", 400, 112, {400, 112}},
      {"smaller than the image", 100, 60, {100, 60}},
      {"the same", 152, 112, {152, 112}},
      {"no width", 0, 200, {152, 112}},
      {"no height", 300, -1, {152, 112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = MakeWindow();
    window->Load();
    window->previewtimer_Timer();
    window->HostResized(c.width, c.height);
    const int width = c.followed[0], height = c.followed[1];
    EXPECT_EQ(window->ClientGeometry().width, width);
    EXPECT_EQ(window->ClientGeometry().height, height);
    // The cel drawn before the change is still there, and the new area is
    // black.
    ExpectImage(window->image, width, height, CelColour(2));
    window->previewtimer_Timer();
    EXPECT_EQ(window->sprites[1].XCoord, 13);
    EXPECT_EQ(window->sprites[1].YCoord, 17);
    ExpectImage(window->image, width, height, CelColour(3));
  }
  EXPECT_TRUE(backend.boxes.empty());
}

// The whole run as the host's settings panel sees it: the preview shows in
// the host at its size, turns every 70 ms, follows the host's size and ends
// with the host.
TEST_F(PreviewTest, ARunShowsInItsHostTurnsAndEndsWithIt) {
  constexpr intptr_t kHost = 0x2a00007;
  backend.windows.foreignWindows[kHost] = {0, 0, 152, 112};
  RunState run;
  PreviewRun preview;
  int cleanUps = 0;
  RunPreview(backend, run, Settings(), "/p 0x2a00007", preview, [&] {
    ++cleanUps;
    backend.End();
  });
  ASSERT_EQ(backend.windows.windows.size(), 1u);
  const platform::NullWindow& shown = *backend.windows.windows.front();
  EXPECT_EQ(shown.host, kHost);
  EXPECT_EQ(shown.client, (platform::Rect{0, 0, 152, 112}));
  EXPECT_EQ(shown.caption, "Preview");
  EXPECT_EQ(shown.presented, nullptr);  // black until the first tick

  backend.Advance(69);
  EXPECT_EQ(shown.presented, nullptr);
  backend.Advance(1);
  ASSERT_NE(shown.presented, nullptr);
  ExpectImage(*shown.presented, 152, 112, CelColour(2));
  backend.Advance(70 * 8);
  ExpectImage(*shown.presented, 152, 112, CelColour(1));  // nine cels on, and round again

  backend.windows.windows.front()->HostResized(200, 150);
  EXPECT_EQ(shown.client, (platform::Rect{0, 0, 200, 150}));
  EXPECT_EQ(shown.presented->Width(), 200);

  EXPECT_THROW(backend.windows.windows.front()->HostGone(), platform::EndOfProgram);
  EXPECT_EQ(cleanUps, 1);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(PreviewTickTest, UnloadingCleansUpAndEndsTheProgram) {
  auto window = MakeWindow();
  window->Load();
  EXPECT_THROW(window->Unload(), platform::EndOfProgram);
  EXPECT_EQ(cleanUps, 1);
  EXPECT_EQ(backend.ends, 1);
}

}  // namespace
}  // namespace vx

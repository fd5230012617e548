#include <gtest/gtest.h>

#include <QApplication>
#include <climits>
#include <filesystem>
#include <vector>

#include "platform/forms.h"
#include "platform/surface.h"
#include "platform/testing/bmp.h"
#include "platform/testing/recorder.h"
#include "preview/preview_screen.h"
#include "starter/starter.h"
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

void WriteStrip(const std::string& path) {
  std::vector<uint32_t> pixels(kStripWidth * kStripHeight, kFrame);
  for (int cel = 0; cel < 9; ++cel) {
    for (int y = 1; y <= 78; ++y) {
      for (int x = 1 + 126 * cel; x < 1 + 126 * (cel + 1); ++x) {
        pixels[y * kStripWidth + x] = CelColour(cel);
      }
    }
  }
  vx::testing::WriteBmp(path, kStripWidth, kStripHeight, pixels);
}

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() {
    platform::StartToolkitForTests();
    WriteStrip(recorder.dataDir() + "/potpreview.bmp");
    s.hostRect = {0, 0, 152, 112};  // the size of a settings panel's sample monitor
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto& box : recorder.boxes) messages.push_back(MessageOf(box));
    return messages;
  }

  vx::testing::Recorder recorder;
  Starter s;
};

TEST_F(PreviewTest, TheHostIsTheLongestNumericTailOfTheCommandLine) {
  struct Case {
    const char* commandLine;
    int32_t host;
    bool box;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    recorder.boxes.clear();
    s.commandLine = c.commandLine;
    EXPECT_EQ(FindHostWindow(s), c.host);
    EXPECT_EQ(Messages(), c.box ? std::vector<std::string>{kRunError} : std::vector<std::string>{});
  }
}

// Without a host window to show it in, the preview ends before any window of
// its own is made: a window made first would be left standing on its own.
TEST_F(PreviewTest, WithoutAUsableHostTheRunEndsBeforeAnyWindowIsMade) {
  struct Case {
    const char* commandLine;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"/p", {}},
      {"/p 0", {}},
      {"/p -5", {}},
      {"/p 99999999999", {kRunError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    Starter run;
    run.commandLine = c.commandLine;
    recorder.boxes.clear();
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    EXPECT_THROW(RunPreview(run), platform::EndOfProgram);
    EXPECT_EQ(run.runMode, 4);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(run.spriteDC, 0);  // the strip was loaded and released again
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
  }
  EXPECT_EQ(recorder.ends, 4);

  std::filesystem::remove(recorder.dataDir() + "/potpreview.bmp");
  Starter run;
  run.commandLine = "/p 0";
  recorder.boxes.clear();
  EXPECT_THROW(RunPreview(run), platform::EndOfProgram);
  EXPECT_EQ(Messages(), std::vector<std::string>{kStripError});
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
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.hostRect));
    s.hostRect = c.hostRect;
    PreviewScreen window(s);
    EXPECT_EQ(s.sprites[1].XCoord, c.x);
    EXPECT_EQ(s.sprites[1].YCoord, c.y);
  }
  const sprite& one = s.sprites[1];
  EXPECT_EQ(one.CelWidth, 126);
  EXPECT_EQ(one.CelHeight, 78);
  EXPECT_EQ(one.CelCount, 9);
  EXPECT_EQ(one.CelNum, 1);
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(PreviewTest, ACoordinateBeyond32BitsIsReportedAndTheOtherIsStillCentred) {
  s.hostRect = {INT32_MAX, 0, INT32_MIN, 112};
  s.sprites[1].XCoord = 555;
  PreviewScreen window(s);
  EXPECT_EQ(Messages(), std::vector<std::string>{kInitError});
  EXPECT_EQ(s.sprites[1].XCoord, 555);
  EXPECT_EQ(s.sprites[1].YCoord, 17);
}

class PreviewTickTest : public PreviewTest {
 protected:
  PreviewTickTest() {
    s.runMode = 4;
    LoadPics(s);
    window.SetClientSize(152, 112);
  }

  // The window's whole image: the given colour on the cel's rectangle at
  // (13, 17), black everywhere else.
  void ExpectImage(uint32_t celColour) {
    int width = 0, height = 0;
    const uint32_t* bits = platform::SurfaceBits(window.hDC(), &width, &height);
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(width, 152);
    ASSERT_EQ(height, 112);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        bool inCel = x >= 13 && x < 13 + 126 && y >= 17 && y < 17 + 78;
        uint32_t expected = inCel ? celColour : 0;
        if (bits[y * width + x] != expected && wrong++ < 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << bits[y * width + x]
                        << ", expected " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  PreviewScreen window{s};
};

TEST_F(PreviewTickTest, EachTickShowsTheNextCelAndTheCountWrapsAfterNine) {
  ASSERT_GT(s.spriteDC, 0);
  window.Load();
  EXPECT_TRUE(window.previewtimer.Enabled());
  EXPECT_EQ(window.previewtimer.Interval(), 70);
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    window.previewtimer_Timer();
    const int cel = (1 + k) % 9;
    EXPECT_EQ(s.sprites[1].CelNum, cel);
    ExpectImage(CelColour(cel));
  }
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(PreviewTickTest, WithoutTheStripTheWindowStaysBlackWhileTheCountGoesOn) {
  FreeDC(s.spriteDC);
  s.spriteDC = 0;  // what a failed load leaves
  window.Load();
  for (int k = 1; k <= 3; ++k) window.previewtimer_Timer();
  EXPECT_EQ(s.sprites[1].CelNum, 4);
  ExpectImage(0);
}

TEST_F(PreviewTickTest, UnloadingCleansUpAndEndsTheProgram) {
  window.Load();
  EXPECT_THROW(window.Unload(), platform::EndOfProgram);
  EXPECT_EQ(recorder.ends, 1);
  EXPECT_EQ(s.spriteDC, 0);
}

}  // namespace
}  // namespace vx

// The music at the program's end: whatever plays, or waits to play while the
// soundfont loads, falls silent at once and stays silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mci.h"
#include "platform/testing/midi.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

double RenderLevel(double seconds) {
  const int frames = static_cast<int>(seconds * 44100) / 64 * 64;
  std::vector<float> left(frames), right(frames);
  EXPECT_TRUE(MciRenderForTest(frames, left.data(), right.data()));
  double sum = 0;
  for (int i = 0; i < frames; ++i) sum += left[i] * left[i] + right[i] * right[i];
  return std::sqrt(sum / (2.0 * frames));
}

class MciExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_mci_exit_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(MciUseOfflineRendering(true));
    const char* small_font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (fs::exists(small_font)) MciUseSoundFont(small_font);
    const std::vector<uint8_t> tune = vx::testing::MakeTune(0, {60, 64, 67, 72});
    std::ofstream(dir_ / "piano.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(tune.data()),
               static_cast<std::streamsize>(tune.size()));
    ASSERT_EQ(
        mciSendStringA("open \"" + (dir_ / "piano.mid").string() + "\" type sequencer alias song",
                       nullptr, 0, 0),
        0);
    ASSERT_EQ(mciSendStringA("play song", nullptr, 0, 0), 0);
  }
  void TearDown() override {
    MciShutdown();
    MciUseSoundFont("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(MciExitTest, APlayingTuneFallsSilentAtOnce) {
  ASSERT_GT(RenderLevel(0.3), 1e-3);
  MciShutdownForExit();
  EXPECT_LT(RenderLevel(0.3), 1e-5);
  EXPECT_LT(RenderLevel(1.0), 1e-5) << "and it does not come back";
}

// The end may come while the soundfont still loads, with the tune waiting
// for it; the tune must not start once the font is in.
TEST_F(MciExitTest, ATuneWaitingForTheSoundFontNeverStarts) {
  MciShutdownForExit();
  EXPECT_LT(RenderLevel(1.0), 1e-5);
}

}  // namespace
}  // namespace vx::platform

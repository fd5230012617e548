#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/forms.h"
#include "platform/mci.h"
#include "platform/testing/midi.h"
#include "platform/testing/recorder.h"
#include "saver/music.h"
#include "saver/screen_saver.h"

namespace vx {
namespace {

constexpr int kRate = 44100;

// The music of a run, with short tunes made here and the synth rendering
// offline: time passes only when the test renders.
class MusicTest : public ::testing::Test {
 protected:
  MusicTest() {
    platform::StartToolkitForTests();
    platform::MciShutdown();
    platform::MciUseOfflineRendering(true);
    s.screenWidth = 200;
    s.screenHeight = 100;
    s.runMode = 1;
    for (int n = 1; n <= 4; ++n) {
      s.musicFiles[static_cast<size_t>(n)] =
          recorder.dataDir() + "\\tune" + std::to_string(n) + ".Mid";
      testing::WriteFile(recorder.dataDir() + "/tune" + std::to_string(n) + ".Mid",
                         testing::MakeTune(static_cast<uint8_t>(n), {60, 67}));  // one second
    }
  }
  ~MusicTest() override {
    platform::MciShutdown();
    platform::MciUseOfflineRendering(false);
  }

  // Renders the given time and answers how loud it was (RMS).
  double Listen(double seconds) {
    std::vector<float> left(static_cast<size_t>(seconds * kRate)), right(left.size());
    platform::MciRenderForTest(static_cast<int>(left.size()), left.data(), right.data());
    double sum = 0;
    for (float sample : left) sum += double(sample) * sample;
    return std::sqrt(sum / static_cast<double>(left.size()));
  }
  std::string Mode(int n) {
    std::string answer;
    platform::mciSendStringA("status song" + std::to_string(n) + " mode", &answer, 255, 0);
    return answer;
  }
  std::string Playing() {
    std::string playing;
    for (int n = 1; n <= 4; ++n) {
      if (Mode(n) == "playing") playing += std::to_string(n);
    }
    return playing;
  }
  // Lets the current tune end and its ringing die away (the synth counts a
  // tune as playing for a few seconds past its last note), then ticks the watch.
  void NextTune(ScreenSaver& window) {
    Listen(7.0);
    window.MusicTimer_Timer();
  }

  vx::testing::Recorder recorder;
  Starter s;
};

TEST_F(MusicTest, TheFourTunesPlayInTurnAndStartOverAfterTheLast) {
  ScreenSaver window(s);
  MusicStart(window);
  EXPECT_EQ(s.songIndex, 1);
  EXPECT_EQ(Playing(), "1");
  EXPECT_GT(Listen(0.5), 1e-3);
  window.MusicTimer_Timer();  // still playing: nothing changes
  EXPECT_EQ(s.songIndex, 1);
  std::string order;
  for (int i = 0; i < 5; ++i) {
    NextTune(window);
    order += Playing();
    EXPECT_GT(Listen(0.3), 1e-3) << "tune " << s.songIndex;
  }
  EXPECT_EQ(order, "23412");
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(MusicTest, AMissingFirstTuneLeavesTheWholeRunSilent) {
  std::filesystem::remove(recorder.dataDir() + "/tune1.Mid");
  ScreenSaver window(s);
  MusicStart(window);
  EXPECT_NE(window.mciResult, 0);
  for (int i = 0; i < 3; ++i) NextTune(window);
  EXPECT_EQ(s.songIndex, 1);
  EXPECT_EQ(Playing(), "");
  EXPECT_LT(Listen(0.5), 1e-5);
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(MusicTest, ATuneThatCannotBePlayedEndsTheRunThroughTheCloseAfterTheOneBefore) {
  std::filesystem::remove(recorder.dataDir() + "/tune3.Mid");
  ScreenSaver window(s);
  window.Load();
  MusicStart(window);
  NextTune(window);
  EXPECT_EQ(Playing(), "2");
  Listen(7.0);
  EXPECT_THROW(window.MusicTimer_Timer(), platform::EndOfProgram);
  EXPECT_EQ(recorder.ends, 1);
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(MusicTest, NoMusicMeansNoSoundAndNoBox) {
  s.musicFiles = {};
  ScreenSaver window(s);
  MusicStart(window);
  NextTune(window);
  EXPECT_EQ(s.songIndex, 1);
  EXPECT_NE(window.mciResult, 0);
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(MusicTest, StopStopsThePlayingTuneAndClosesEveryOpenOne) {
  ScreenSaver window(s);
  MusicStart(window);
  EXPECT_EQ(Mode(1), "playing");
  MusicStop(s);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(Mode(n), "") << n;  // closed: no such tune any more
  EXPECT_LT(Listen(0.2), 1e-4);
  EXPECT_TRUE(recorder.boxes.empty());
}

}  // namespace
}  // namespace vx

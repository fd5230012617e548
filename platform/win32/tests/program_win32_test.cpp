// The Windows platform's services that need no window: the instance lock,
// the settings folder, boxes and the end in tests, text and the sequencer.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/sequencer.h"
#include "platform/testing/midi.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folders.h"
#include "platform/win32/sequencer_mci.h"
#include "platform/win32/tests/test_win32_platform.h"
#include "platform/win32/win32_platform.h"

namespace vx::platform {
namespace {

Win32Platform::Options Recorded(std::vector<std::string>* boxes) {
  Win32Platform::Options options;
  options.messageSink = [boxes](const std::string& title, const std::string& text) {
    boxes->push_back(title + ": " + text);
  };
  return options;
}

// The system's mutex lets its owning thread take it again, so the saver in
// another process is stood in for by another thread, whose end (without a
// word, as a killed saver's) frees the lock.
TEST(InstanceLock, HeldElsewhereIsRefusedAndFreedWhenItsHolderEnds) {
  std::vector<std::string> boxes;
  std::promise<void> taken, release;
  std::thread holder([&] {
    TestWin32Platform other(Recorded(&boxes));
    EXPECT_TRUE(other.TakeInstanceLock());
    taken.set_value();
    release.get_future().wait();
  });
  taken.get_future().wait();
  TestWin32Platform mine(Recorded(&boxes));
  EXPECT_FALSE(mine.TakeInstanceLock()) << "a saver already runs";
  release.set_value();
  holder.join();
  EXPECT_TRUE(mine.TakeInstanceLock());
  EXPECT_TRUE(mine.TakeInstanceLock()) << "asking again keeps it";
}

TEST(Places, SettingsLiveInTheRoamingApplicationData) {
  std::vector<std::string> boxes;
  TestWin32Platform platform(Recorded(&boxes));
  {
    testing::ScopedEnv appData("APPDATA", "C:\\Users\\someone\\AppData\\Roaming");
    EXPECT_EQ(platform.SettingsDirectory(),
              std::filesystem::path("C:\\Users\\someone\\AppData\\Roaming") / "Vexlar");
  }
  {
    // A relative folder names nowhere in particular (the current folder
    // of whoever started the saver): the system's own folder or none.
    testing::ScopedEnv appData("APPDATA", "Roaming");
    const std::filesystem::path folder = platform.SettingsDirectory();
    EXPECT_TRUE(folder.empty() || folder.is_absolute()) << folder.string();
  }
}

TEST(Boxes, GoToTheSinkAndTheEndThrowsInTests) {
  std::vector<std::string> boxes;
  TestWin32Platform platform(Recorded(&boxes));
  PlainBox(platform, "hello");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Vexlar: hello"}));
  EXPECT_THROW(platform.End(3), EndOfProgram);
  // A handler's end is held until the loop has finished the message.
  platform.RunHandler([&] { platform.End(); });
  EXPECT_THROW(platform.RethrowHeldEnd(), EndOfProgram);
  EXPECT_NO_THROW(platform.RethrowHeldEnd());
}

TEST(Text, IsDrawnInItsColoursAndGrowsWithTheLine) {
  std::vector<std::string> boxes;
  TestWin32Platform platform(Recorded(&boxes));
  TextStyle style;
  style.foreground = 0x0000FF;
  style.background = 0xFFFF00;
  const Surface shortLine = platform.DrawText("Hi", style);
  const Surface longLine = platform.DrawText("Hello there, a longer line", style);
  ASSERT_FALSE(shortLine.Empty());
  EXPECT_GT(longLine.Width(), shortLine.Width() * 4);
  EXPECT_GE(shortLine.Height(), style.pixelSize);
  EXPECT_LE(shortLine.Height(), style.pixelSize * 2);
  int ink = 0, paper = 0;
  for (int y = 0; y < longLine.Height(); ++y) {
    for (int x = 0; x < longLine.Width(); ++x) {
      const uint32_t pixel = longLine.Pixel(x, y);
      ink += pixel == style.foreground;
      paper += pixel == style.background;
    }
  }
  EXPECT_GT(ink, 50);
  EXPECT_GT(paper, ink);
}

TEST(Monitors, ThePrimaryComesFirstAndEveryOneHasASize) {
  std::vector<std::string> boxes;
  TestWin32Platform platform(Recorded(&boxes));
  const std::vector<Rect> monitors = platform.Monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_EQ(monitors[0].x, 0);
  EXPECT_EQ(monitors[0].y, 0);
  for (const Rect& monitor : monitors) {
    EXPECT_GT(monitor.width, 0);
    EXPECT_GT(monitor.height, 0);
  }
}

// Tunes are checked before the device sees them; without a MIDI device (as
// under a headless test) a good tune fails as a device that is not ready,
// never as a bad file, and the run stays silent.
TEST(Sequencer, ChecksTunesAndRefusesIdsItNeverGave) {
  testing::TempFolders folders;
  const auto dir = folders.dataDir();
  testing::WriteFile((dir / "good.mid").string(), testing::MakeTune(0, {60, 64, 67}));
  std::ofstream(dir / "text.mid") << "not a tune";
  MciSequencer sequencer;
  struct Case {
    const char* name;
    std::filesystem::path file;
    SequencerError error;
  } refused[] = {
      {"missing", dir / "missing.mid", SequencerError::kFileNotFound},
      {"empty path", "", SequencerError::kFileNotFound},
      {"folder", dir, SequencerError::kInvalidFile},
      {"not a tune", dir / "text.mid", SequencerError::kInvalidFile},
  };
  for (const Case& c : refused) {
    const TuneOpen open = sequencer.Open(c.file);
    EXPECT_EQ(open.tune, 0) << c.name;
    EXPECT_EQ(open.error, c.error) << c.name;
  }
  const TuneOpen good = sequencer.Open(dir / "good.mid");
  if (good.tune == 0) {
    EXPECT_EQ(good.error, SequencerError::kDeviceNotReady);
  } else {
    EXPECT_EQ(sequencer.Close(good.tune), SequencerError::kNone);
    EXPECT_EQ(sequencer.Close(good.tune), SequencerError::kNoSuchTune);
  }
  for (TuneId never : {0, 77}) {
    EXPECT_EQ(sequencer.Play(never), SequencerError::kNoSuchTune);
    EXPECT_EQ(sequencer.Status(never).error, SequencerError::kNoSuchTune);
    EXPECT_EQ(sequencer.Stop(never), SequencerError::kNoSuchTune);
  }
}

}  // namespace
}  // namespace vx::platform

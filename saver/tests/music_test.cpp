// The music of a full-screen run against the null sequencer: tunes "play" for
// lengths set here, and time passes only when a test moves the clock on.
#include "saver/music.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/null/null_platform.h"
#include "platform/testing/boxes.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::SequencerError;
using platform::TuneId;
using platform::TuneOpen;
using platform::TuneStatus;

// The null sequencer, but the calls named in `throwing` throw, as they would
// with a sound system broken beyond giving answers. A name is a verb
// ("play") or, for opens, a verb and a file ("open tune2.mid").
class BrokenSequencer : public platform::NullSequencer {
 public:
  TuneOpen Open(const fs::path& file) override {
    ThrowIf("open");
    ThrowIf("open " + file.filename().string());
    return NullSequencer::Open(file);
  }
  SequencerError Play(TuneId tune) override { return ThrowIf("play"), NullSequencer::Play(tune); }
  TuneStatus Status(TuneId tune) override { return ThrowIf("status"), NullSequencer::Status(tune); }
  SequencerError Stop(TuneId tune) override { return ThrowIf("stop"), NullSequencer::Stop(tune); }
  SequencerError Close(TuneId tune) override {
    return ThrowIf("close"), NullSequencer::Close(tune);
  }

  std::set<std::string> throwing;

 private:
  void ThrowIf(const std::string& call) {
    if (throwing.count(call) != 0) throw std::runtime_error("the sound system is gone");
  }
};

// The test backend with the sequencer above in place of its own; boxes are
// kept as their title and first line.
class MusicPlatform : public platform::NullPlatform {
 public:
  platform::Sequencer& Music() override { return sequencer; }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> result;
    for (const auto& box : boxes) result.push_back(box.title + ": " + testing::MessageOf(box));
    return result;
  }

  BrokenSequencer sequencer;
};

fs::path File(int n) { return "/data/tune" + std::to_string(n) + ".mid"; }
std::string Name(int n) { return "tune" + std::to_string(n) + ".mid"; }
const std::array<fs::path, 4> kFiles = {File(1), File(2), File(3), File(4)};

class MusicTest : public ::testing::Test {
 protected:
  // Ten seconds pass and the watch ticks.
  bool Tick() {
    sequencer.Advance(10s);
    return music.MusicTimer_Timer();
  }

  MusicPlatform platform;
  BrokenSequencer& sequencer = platform.sequencer;
  Music music{platform, kFiles};
};

TEST_F(MusicTest, TheFourTunesPlayInTurnAndStartOverAfterTheLast) {
  // Lengths of their own, so a tune mistaken for another ends at the wrong tick.
  const std::chrono::seconds lengths[] = {15s, 25s, 5s, 35s};
  for (int n = 1; n <= 4; ++n) sequencer.SetLength(File(n), lengths[n - 1]);
  music.MusicStart();
  EXPECT_EQ(sequencer.Calls(),
            (std::vector<std::string>{"open tune4.mid", "open tune3.mid", "open tune2.mid",
                                      "open tune1.mid", "play tune1.mid"}));
  EXPECT_EQ(sequencer.Playing(), File(1));
  EXPECT_EQ(music.songIndex, 1);

  struct Row {
    int second;
    int playing;  // the tune heard after the tick, which is songIndex too
    const char* what;
  };
  const Row rows[] = {
      {10, 1, "tune 1 still plays: the watch only asks"},
      {20, 2, "tune 1 ended at 15 s: tune 2 starts at the next tick"},
      {30, 2, "tune 2 plays on"},
      {40, 2, "tune 2 plays on"},
      {50, 3, "tune 2 ended at 45 s"},
      {60, 4, "tune 3 was five seconds long"},
      {70, 4, "tune 4 plays on"},
      {80, 4, "tune 4 plays on"},
      {90, 4, "tune 4 plays on"},
      {100, 1, "after tune 4 comes tune 1 again"},
      {110, 1, "tune 1 plays on"},
      {120, 2, "and round again"},
  };
  int before = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.second) + " s: " + row.what);
    sequencer.ClearCalls();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(sequencer.Playing(), File(row.playing));
    EXPECT_EQ(music.songIndex, row.playing);
    std::vector<std::string> expected = {"status " + Name(before)};
    if (row.playing != before) expected.push_back("play " + Name(row.playing));
    EXPECT_EQ(sequencer.Calls(), expected);
    before = row.playing;
  }
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(MusicTest, APlayThatFailsStopsTheWatchAndTheRunGoesOnInSilence) {
  struct Case {
    const char* what;
    void (*breakTune3)(BrokenSequencer&);
  };
  const Case cases[] = {
      {"tune 3 missing",
       [](BrokenSequencer& s) { s.FailOpen(File(3), SequencerError::kFileNotFound); }},
      {"tune 3 not a tune",
       [](BrokenSequencer& s) { s.FailOpen(File(3), SequencerError::kInvalidFile); }},
      {"tune 3 opens but will not play",
       [](BrokenSequencer& s) { s.FailPlay(File(3), SequencerError::kDeviceNotReady); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlatform run;
    c.breakTune3(run.sequencer);
    for (int n = 1; n <= 4; ++n) run.sequencer.SetLength(File(n), 15s);
    Music tunes(run, kFiles);
    tunes.MusicStart();
    // Tune 1 ends at 15 s, tune 2 starts at 20 s and ends at 35 s; the play
    // of tune 3 at 40 s fails.
    for (int second = 10; second <= 30; second += 10) {
      run.sequencer.Advance(10s);
      EXPECT_TRUE(tunes.MusicTimer_Timer()) << second << " s";
    }
    EXPECT_EQ(run.sequencer.Playing(), File(2));
    run.sequencer.Advance(10s);
    EXPECT_FALSE(tunes.MusicTimer_Timer()) << "the caller stops the watch";
    EXPECT_EQ(tunes.songIndex, 3);
    EXPECT_EQ(run.sequencer.Playing(), fs::path());
    // Should one more tick come, it does nothing at all.
    run.sequencer.ClearCalls();
    EXPECT_FALSE(tunes.MusicTimer_Timer());
    EXPECT_TRUE(run.sequencer.Calls().empty());
    EXPECT_EQ(run.ends, 0) << "the run is not ended";
    EXPECT_TRUE(run.boxes.empty());
  }
}

TEST_F(MusicTest, RunsWithoutAFirstTuneStaySilentToTheEnd) {
  struct Case {
    const char* what;
    std::array<fs::path, 4> files;
    void (*setUp)(BrokenSequencer&);
  };
  const Case cases[] = {
      {"no music chosen: four empty names", {}, [](BrokenSequencer&) {}},
      {"tune 1 missing, tunes 2 to 4 there", kFiles,
       [](BrokenSequencer& s) { s.FailOpen(File(1), SequencerError::kFileNotFound); }},
      {"no synthesiser", kFiles, [](BrokenSequencer& s) { s.SetReady(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlatform run;
    c.setUp(run.sequencer);
    Music tunes(run, c.files);
    tunes.MusicStart();
    // The watch goes on asking after tune 1, which never answers.
    for (int tick = 0; tick < 30; ++tick) {
      run.sequencer.Advance(10s);
      EXPECT_TRUE(tunes.MusicTimer_Timer()) << "tick " << tick;
    }
    EXPECT_EQ(run.sequencer.Playing(), fs::path());
    EXPECT_EQ(tunes.songIndex, 1);
    EXPECT_TRUE(run.boxes.empty());
  }
}

// With no music chosen the synthesiser is never even brought up (on Linux
// it is a module of forty libraries, loaded on first use).
TEST_F(MusicTest, NoMusicChosenNeverAsksTheSequencerAnything) {
  MusicPlatform run;
  Music tunes(run, {});
  tunes.MusicStart();
  run.sequencer.Advance(10s);
  EXPECT_TRUE(tunes.MusicTimer_Timer());
  tunes.MusicStop();
  EXPECT_TRUE(run.sequencer.Calls().empty());
}

TEST_F(MusicTest, TheStopStopsThePlayingTuneThenClosesEveryOpenOne) {
  struct Case {
    const char* what;
    void (*setUp)(BrokenSequencer&);
    std::chrono::seconds played;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"tune 1 playing",
       [](BrokenSequencer&) {},
       0s,
       {"status tune1.mid", "stop tune1.mid", "status tune1.mid", "close tune1.mid",
        "status tune2.mid", "status tune2.mid", "close tune2.mid",  //
        "status tune3.mid", "status tune3.mid", "close tune3.mid",  //
        "status tune4.mid", "status tune4.mid", "close tune4.mid"}},
      {"tune 2 playing after tune 1",
       [](BrokenSequencer& s) { s.SetLength(File(1), 5s); },
       10s,
       {"status tune1.mid", "status tune1.mid", "close tune1.mid",  //
        "status tune2.mid", "stop tune2.mid", "status tune2.mid", "close tune2.mid",
        "status tune3.mid", "status tune3.mid", "close tune3.mid",  //
        "status tune4.mid", "status tune4.mid", "close tune4.mid"}},
      {"tune 3 never opened",
       [](BrokenSequencer& s) { s.FailOpen(File(3), SequencerError::kFileNotFound); },
       0s,
       {"status tune1.mid", "stop tune1.mid", "status tune1.mid", "close tune1.mid",
        "status tune2.mid", "status tune2.mid", "close tune2.mid",  //
        "status #0", "status #0",                                   //
        "status tune4.mid", "status tune4.mid", "close tune4.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlatform run;
    c.setUp(run.sequencer);
    Music tunes(run, kFiles);
    tunes.MusicStart();
    if (c.played > 0s) {
      run.sequencer.Advance(c.played);
      ASSERT_TRUE(tunes.MusicTimer_Timer());
    }
    run.sequencer.ClearCalls();
    tunes.MusicStop();
    EXPECT_EQ(run.sequencer.Calls(), c.calls);
    EXPECT_EQ(run.sequencer.Playing(), fs::path());
    EXPECT_TRUE(run.boxes.empty());
  }
}

TEST_F(MusicTest, AStartThatCannotReachTheSequencerSaysSoAndSwitchesTheWatchOff) {
  struct Case {
    const char* what;
    std::set<std::string> throwing;
    size_t boxes;
    fs::path playing;
  };
  const Case cases[] = {
      {"every open and the play", {"open", "play"}, 5, {}},
      {"the open of tune 2 only", {"open tune2.mid"}, 1, File(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlatform run;
    run.sequencer.throwing = c.throwing;
    Music tunes(run, kFiles);
    tunes.MusicStart();
    EXPECT_EQ(run.Boxes(),
              std::vector<std::string>(c.boxes, "ScreenSaver Error: Error Playing Music."));
    EXPECT_EQ(run.sequencer.Playing(), c.playing) << "the start went on after each box";
    run.sequencer.ClearCalls();
    EXPECT_FALSE(tunes.MusicTimer_Timer());
    EXPECT_TRUE(run.sequencer.Calls().empty());
  }
}

TEST_F(MusicTest, AStopThatCannotReachTheSequencerSaysSoAndGoesOn) {
  struct Case {
    const char* what;
    std::set<std::string> throwing;
    size_t boxes;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      // Unanswered questions get neither a stop nor a close.
      {"every question", {"status"}, 8, {}},
      // Tune 1 still plays after its stop failed, so it is not closed.
      {"the stop of the playing tune",
       {"stop"},
       1,
       {"status tune1.mid", "status tune1.mid",                     //
        "status tune2.mid", "status tune2.mid", "close tune2.mid",  //
        "status tune3.mid", "status tune3.mid", "close tune3.mid",  //
        "status tune4.mid", "status tune4.mid", "close tune4.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlatform run;
    Music tunes(run, kFiles);
    tunes.MusicStart();
    run.sequencer.ClearCalls();
    run.sequencer.throwing = c.throwing;
    tunes.MusicStop();
    EXPECT_EQ(run.Boxes(),
              std::vector<std::string>(c.boxes, "ScreenSaver Error: Error In Cleaning Up."));
    EXPECT_EQ(run.sequencer.Calls(), c.calls);
  }
}

}  // namespace
}  // namespace vx

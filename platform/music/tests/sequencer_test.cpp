// The FluidSynth sequencer, rendered offline: files refused at open, tunes
// heard (or not) through the synth's output, the soundfont failing, and the
// silence at the program's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/midi.h"
#include "platform/music/sequencer_fluidsynth.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kSampleRate = 44100;
constexpr double kAudible = 1e-3;  // the test tunes sit around 1e-2
constexpr double kSilent = 1e-5;

using vx::testing::MakeTune;
using vx::testing::PutChunk;

const std::vector<uint8_t> kPiano = MakeTune(0, {60, 64, 67, 72});  // two seconds
const std::vector<uint8_t> kOrgan = MakeTune(19, {55, 62, 67, 74});
constexpr double kTuneSeconds = 2.0;

// The small GM font keeps each test's start quick; the system's choice may be
// a far larger one.
FluidSequencer::Options Offline() {
  FluidSequencer::Options options;
  options.offline = true;
  const fs::path small_font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (fs::exists(small_font)) options.soundFont = small_font;
  return options;
}

// Renders the given time and returns the RMS level of both channels. Whole
// 64-frame blocks, as the audio output asks for: the synth renders a block at
// a time, so a cut in mid-block would still hear that block's remainder.
double Render(FluidSequencer& sequencer, double seconds) {
  int frames = static_cast<int>(seconds * kSampleRate) / 64 * 64;
  std::vector<float> left(frames), right(frames);
  EXPECT_TRUE(sequencer.RenderForTest(frames, left.data(), right.data()));
  double sum = 0;
  for (int i = 0; i < frames; ++i) sum += left[i] * left[i] + right[i] * right[i];
  return std::sqrt(sum / (2.0 * frames));
}

// For how much of the next few seconds something sounds, to the tenth.
double SecondsAudible(FluidSequencer& sequencer, double window) {
  double heard = 0;
  for (double at = 0; at < window; at += 0.1) {
    if (Render(sequencer, 0.1) > kAudible) heard += 0.1;
  }
  return heard;
}

class SequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vx_sequencer_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    sequencer_.reset();
    fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  TuneId OpenOrFail(const fs::path& path) {
    TuneOpen open = sequencer_->Open(path);
    EXPECT_EQ(open.error, SequencerError::kNone) << path;
    EXPECT_NE(open.tune, 0) << path;
    return open.tune;
  }
  bool Playing(TuneId tune) {
    TuneStatus status = sequencer_->Status(tune);
    EXPECT_EQ(status.error, SequencerError::kNone);
    return status.playing;
  }
  double Render(double seconds) { return vx::platform::Render(*sequencer_, seconds); }

  fs::path dir_;
  std::unique_ptr<FluidSequencer> sequencer_ = std::make_unique<FluidSequencer>(Offline());
};

// --- Files refused at open --------------------------------------------------

TEST_F(SequencerTest, MalformedFilesAreRefusedAtOpen) {
  std::vector<uint8_t> truncated(kPiano.begin(), kPiano.end() - 5);
  std::vector<uint8_t> too_long = kPiano;
  too_long[21] += 1;  // the track's length now runs past the end of the file
  std::vector<uint8_t> too_short = kPiano;
  too_short[21] -= 1;  // one stray byte follows the track
  std::vector<uint8_t> short_header = kPiano;
  short_header[7] = 5;
  std::vector<uint8_t> no_track = kPiano;
  std::copy_n("MJnk", 4, no_track.begin() + 14);
  std::vector<uint8_t> no_division = kPiano;
  no_division[12] = no_division[13] = 0;
  std::vector<uint8_t> smpte = kPiano;
  smpte[12] = 0xE7;  // 25 frames a second: timing the player cannot follow
  std::vector<uint8_t> fewer_tracks = kPiano;
  fewer_tracks[11] = 2;  // declares two tracks, holds one
  // Well formed but over the size cap: a private chunk pads the file.
  std::vector<uint8_t> huge = kPiano;
  PutChunk(huge, "XPad", std::vector<uint8_t>(kMaxTuneBytes));
  fs::create_directory(dir_ / "folder.mid");

  struct Case {
    const char* what;
    fs::path path;
    SequencerError error;
  };
  const Case cases[] = {
      {"a missing file", dir_ / "missing.mid", SequencerError::kFileNotFound},
      {"no path at all", fs::path(), SequencerError::kFileNotFound},
      {"an empty file", Write("empty.mid", {}), SequencerError::kInvalidFile},
      {"a folder", dir_ / "folder.mid", SequencerError::kInvalidFile},
      {"a device", "/dev/null", SequencerError::kInvalidFile},
      {"text", Write("text.mid", {'h', 'e', 'l', 'l', 'o', '\n'}), SequencerError::kInvalidFile},
      {"a cut file", Write("truncated.mid", truncated), SequencerError::kInvalidFile},
      {"a chunk past the end", Write("too_long.mid", too_long), SequencerError::kInvalidFile},
      {"a stray byte at the end", Write("too_short.mid", too_short), SequencerError::kInvalidFile},
      {"a short header", Write("short_header.mid", short_header), SequencerError::kInvalidFile},
      {"no track chunk", Write("no_track.mid", no_track), SequencerError::kInvalidFile},
      {"division 0", Write("no_division.mid", no_division), SequencerError::kInvalidFile},
      {"SMPTE timing", Write("smpte.mid", smpte), SequencerError::kInvalidFile},
      {"a track short", Write("fewer.mid", fewer_tracks), SequencerError::kInvalidFile},
      {"over the size cap", Write("huge.mid", huge), SequencerError::kInvalidFile},
  };
  for (const Case& c : cases) {
    TuneOpen open = sequencer_->Open(c.path);
    EXPECT_EQ(open.error, c.error) << c.what;
    EXPECT_EQ(open.tune, 0) << c.what;
  }
  // A sound file with a private chunk of its own, which readers skip, opens.
  std::vector<uint8_t> with_extra_chunk = kPiano;
  PutChunk(with_extra_chunk, "XPad", {1, 2, 3});
  OpenOrFail(Write("good.mid", with_extra_chunk));
}

TEST_F(SequencerTest, IdsNameOpenTunesUntilClosedAndAreNeverReused) {
  fs::path path = Write("piano.mid", kPiano);
  TuneId first = OpenOrFail(path);
  TuneId second = OpenOrFail(path);
  EXPECT_NE(first, second) << "the same file opens twice as two tunes";
  ASSERT_EQ(sequencer_->Close(first), SequencerError::kNone);
  TuneId third = OpenOrFail(path);
  EXPECT_NE(third, first);
  for (TuneId gone : {first, TuneId{0}, third + 100}) {
    SCOPED_TRACE("id " + std::to_string(gone));
    EXPECT_EQ(sequencer_->Play(gone), SequencerError::kNoSuchTune);
    EXPECT_EQ(sequencer_->Status(gone).error, SequencerError::kNoSuchTune);
    EXPECT_EQ(sequencer_->Stop(gone), SequencerError::kNoSuchTune);
    EXPECT_EQ(sequencer_->Close(gone), SequencerError::kNoSuchTune);
  }
  EXPECT_EQ(sequencer_->Play(second), SequencerError::kNone) << "closing one spared the others";
}

// --- Tunes heard ------------------------------------------------------------

TEST_F(SequencerTest, TuneSoundsForItsLengthThenEndsInSilenceAndPlaysAgainFromTheTop) {
  TuneId piano = OpenOrFail(Write("piano.mid", kPiano));
  EXPECT_FALSE(Playing(piano));
  EXPECT_EQ(Render(0.5), 0.0) << "nothing plays before play";
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  EXPECT_TRUE(Playing(piano));

  double played = 0;
  for (; played < kTuneSeconds - 0.05; played += 0.1) {
    EXPECT_GT(Render(0.1), kAudible) << "at " << played << " s";
    EXPECT_TRUE(Playing(piano)) << "at " << played << " s";
  }
  while (Playing(piano) && played < 10) {
    Render(0.1);
    played += 0.1;
  }
  EXPECT_FALSE(Playing(piano));
  // FluidSynth holds a tune for two seconds after its last voice fell silent.
  EXPECT_LT(played, kTuneSeconds + 4);
  EXPECT_LT(Render(0.5), kSilent);

  // Played again after its natural end, it starts over from the beginning
  // and sounds for its whole length once more.
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  EXPECT_TRUE(Playing(piano));
  EXPECT_GE(SecondsAudible(*sequencer_, 4), kTuneSeconds - 0.1);
}

TEST_F(SequencerTest, StopSilencesAtOnceAndTheNextTuneStartsWhole) {
  TuneId piano = OpenOrFail(Write("piano.mid", kPiano));
  TuneId organ = OpenOrFail(Write("organ.mid", kOrgan));
  // The organ on its own, for comparison, from a copy of its own so that
  // the organ itself still starts from its beginning below.
  TuneId organ_alone = OpenOrFail(Write("organ2.mid", kOrgan));
  ASSERT_EQ(sequencer_->Play(organ_alone), SequencerError::kNone);
  double organ_level = Render(0.4);
  ASSERT_GT(organ_level, kAudible);
  ASSERT_EQ(sequencer_->Close(organ_alone), SequencerError::kNone);
  EXPECT_LT(Render(0.05), kSilent) << "closing a playing tune silences it";

  // The piano stops with a note held and the organ starts in the same
  // instant: nothing left over from the piano cuts the organ's first notes.
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  ASSERT_GT(Render(0.7), kAudible);
  ASSERT_EQ(sequencer_->Stop(piano), SequencerError::kNone);
  EXPECT_FALSE(Playing(piano));
  ASSERT_EQ(sequencer_->Play(organ), SequencerError::kNone);
  EXPECT_NEAR(Render(0.4), organ_level, organ_level * 0.001);

  ASSERT_EQ(sequencer_->Stop(organ), SequencerError::kNone);
  EXPECT_LT(Render(0.05), kSilent) << "a stop silences at once";

  // Playing one tune stops the other.
  ASSERT_EQ(sequencer_->Play(organ), SequencerError::kNone);
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  EXPECT_FALSE(Playing(organ));
  EXPECT_TRUE(Playing(piano));
  EXPECT_GT(Render(0.6), kAudible);
}

TEST_F(SequencerTest, PlayAfterStopResumesWhereTheTuneStopped) {
  TuneId piano = OpenOrFail(Write("piano.mid", kPiano));
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  ASSERT_GT(Render(1.2), kAudible);
  ASSERT_EQ(sequencer_->Stop(piano), SequencerError::kNone);
  EXPECT_LT(Render(1.0), kSilent) << "a stopped tune stays silent";
  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  EXPECT_TRUE(Playing(piano));
  // The note cut by the stop stays cut; the last one, half a second with its
  // fading tail, is what is left. From the top it would be two seconds more.
  double rest = SecondsAudible(*sequencer_, 4);
  EXPECT_GT(rest, 0.3);
  EXPECT_LT(rest, 1.3);
}

TEST_F(SequencerTest, TwoSequencersPlayTheirOwnTunesSideBySide) {
  FluidSequencer other(Offline());
  TuneId piano = OpenOrFail(Write("piano.mid", kPiano));
  TuneOpen organ = other.Open(Write("organ.mid", kOrgan));
  ASSERT_EQ(organ.error, SequencerError::kNone);
  ASSERT_EQ(other.Play(organ.tune), SequencerError::kNone);
  EXPECT_FALSE(Playing(piano)) << "playing in one does not play in the other";
  EXPECT_GT(vx::platform::Render(other, 0.3), kAudible);
  EXPECT_EQ(Render(0.3), 0.0);

  ASSERT_EQ(sequencer_->Play(piano), SequencerError::kNone);
  EXPECT_TRUE(other.Status(organ.tune).playing) << "nor stops a tune of the other";
  sequencer_.reset();
  EXPECT_GT(vx::platform::Render(other, 0.3), kAudible) << "one going leaves the other playing";
}

TEST_F(SequencerTest, OnlyAnOfflineSequencerThatHasStartedRendersForTests) {
  float left[64], right[64];
  EXPECT_FALSE(sequencer_->RenderForTest(64, left, right)) << "no synth before the first open";
  FluidSequencer live;  // never opened: it makes no synth and no sound
  EXPECT_FALSE(live.RenderForTest(64, left, right));
  OpenOrFail(Write("piano.mid", kPiano));
  EXPECT_TRUE(sequencer_->RenderForTest(64, left, right));
}

// --- The soundfont ----------------------------------------------------------

TEST_F(SequencerTest, WithoutASoundFontOpensFailQuietly) {
  FluidSequencer::Options options = Offline();
  options.soundFont = dir_ / "missing.sf2";
  sequencer_ = std::make_unique<FluidSequencer>(options);
  fs::path path = Write("piano.mid", kPiano);
  EXPECT_EQ(sequencer_->Open(path).error, SequencerError::kDeviceNotReady);
  EXPECT_EQ(sequencer_->Open(path).error, SequencerError::kDeviceNotReady);
  EXPECT_EQ(sequencer_->Play(1), SequencerError::kNoSuchTune);
}

TEST_F(SequencerTest, ASoundFontThatFailsToLoadStopsTheQueuedTune) {
  // Shaped like a soundfont on the outside, garbage inside.
  std::vector<uint8_t> font = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 's', 'f', 'b', 'k'};
  font.resize(44, 0x55);
  FluidSequencer::Options options = Offline();
  options.soundFont = Write("broken.sf2", font);
  sequencer_ = std::make_unique<FluidSequencer>(options);
  fs::path path = Write("piano.mid", kPiano);
  TuneId piano = OpenOrFail(path);  // the font is only known bad once loaded
  SequencerError play = sequencer_->Play(piano);
  EXPECT_TRUE(play == SequencerError::kNone || play == SequencerError::kDeviceNotReady);
  EXPECT_EQ(Render(0.1), 0.0);  // waits for the loader to give up
  EXPECT_FALSE(Playing(piano));
  EXPECT_EQ(sequencer_->Play(piano), SequencerError::kDeviceNotReady);
  EXPECT_EQ(sequencer_->Open(path).error, SequencerError::kDeviceNotReady);
}

// --- The program's end ------------------------------------------------------

class SequencerExitTest : public SequencerTest {
 protected:
  void SetUp() override {
    SequencerTest::SetUp();
    path_ = Write("piano.mid", kPiano);
    piano_ = OpenOrFail(path_);
    ASSERT_EQ(sequencer_->Play(piano_), SequencerError::kNone);
  }
  fs::path path_;
  TuneId piano_ = 0;
};

TEST_F(SequencerExitTest, APlayingTuneFallsSilentAtOnceAndForGood) {
  ASSERT_GT(Render(0.3), kAudible);
  sequencer_->ShutdownForExit();
  EXPECT_LT(Render(0.3), kSilent);
  EXPECT_EQ(sequencer_->Play(piano_), SequencerError::kDeviceNotReady);
  EXPECT_EQ(sequencer_->Open(path_).error, SequencerError::kDeviceNotReady);
  EXPECT_LT(Render(1.0), kSilent) << "and it does not come back";
}

// The end may come while the soundfont still loads, with the tune waiting
// for it; the tune must not start once the font is in.
TEST_F(SequencerExitTest, ATuneWaitingForTheSoundFontNeverStarts) {
  sequencer_->ShutdownForExit();
  EXPECT_LT(Render(1.0), kSilent);
}

}  // namespace
}  // namespace vx::platform

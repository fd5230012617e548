// The twelve tunes as they sound through the General MIDI soundfont the
// package depends on: one tune must not be much louder than the next when
// the saver moves on to it, and none may drive the synthesiser into clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/tunes/tests/tune_analysis.h"
#include "resources/tunes/tests/tune_render.h"
#include "resources/tunes/tests/tune_table.h"

namespace vx::tunes::testing {
namespace {

// Loudness is the same at half the program's sample rate to well within the
// allowance below, and the rendering takes half as long.
constexpr double kSampleRate = 22050;
// The loudest tune may have at most this much the RMS level of the softest.
constexpr double kMostLevelRatio = 1.5;

struct Effects {
  const char* name;
  bool chorus;
};

void PrintTo(const Effects& effects, std::ostream* out) { *out << effects.name; }

// The program plays with the chorus off, but any other player built on
// FluidSynth has it on, and some of the soundfont's instruments (the string
// section above all) then sound several times louder.
class TuneLoudness : public ::testing::TestWithParam<Effects> {};

TEST_P(TuneLoudness, AllTwelveTunesAreAboutEquallyLoudAndNeverClip) {
  if (!std::filesystem::exists(kSystemSoundFont)) {
    GTEST_SKIP() << "no soundfont at " << kSystemSoundFont
                 << " to play the tunes through (Debian package timgm6mb-soundfont)";
  }
  SilenceFluidSynth();
  std::ostringstream table;
  double softest = 0, loudest = 0;
  for (const TuneCase& tune : TuneCases()) {
    SCOPED_TRACE(tune.file);
    const std::vector<uint8_t> bytes = LoadBytes(DataPath(tune.file));
    ASSERT_FALSE(bytes.empty()) << DataPath(tune.file) << " is missing or empty";
    const Loudness level = RenderTune(bytes, kSystemSoundFont, kSampleRate, GetParam().chorus);
    ASSERT_TRUE(level.error.empty()) << level.error;
    // A player that stops at once renders silence, which no ratio reports well.
    ASSERT_GE(level.seconds, 60.0);
    ASSERT_GT(level.rms, 0.0);
    EXPECT_LT(level.peak, 1.0) << "clips";
    table << "\n  " << tune.file << ": RMS " << level.rms << ", peak " << level.peak;
    softest = softest == 0 ? level.rms : std::min(softest, level.rms);
    loudest = std::max(loudest, level.rms);
  }
  EXPECT_LE(loudest / softest, kMostLevelRatio) << "levels:" << table.str();
}

INSTANTIATE_TEST_SUITE_P(Effects, TuneLoudness,
                         ::testing::Values(Effects{"WithoutChorus", false},
                                           Effects{"WithChorus", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::tunes::testing

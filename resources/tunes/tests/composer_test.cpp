// The composer's grasp of keys and chords, and its refusal of tune book
// entries it cannot make sense of.
#include "resources/tunes/composer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/tunes/theory.h"
#include "resources/tunes/tune_book.h"

namespace vx::tunes {
namespace {

TEST(Theory, ReadsProgressionsAndSpellsChordsInTheirKey) {
  // The double space must not make an empty bar, and the hyphen puts two chords into one bar.
  // Degrees count from 0, so vi is 5 and V7 is 4 with the seventh flag set.
  const std::vector<BarChords> bars = ParseProgression("I  vi ii-V7 IV");
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[1], (BarChords{Chord{5, false}}));
  EXPECT_EQ(bars[2], (BarChords{Chord{1, false}, Chord{4, true}}));
  for (const char* bad : {"", "I viii", "I V-", "I X"}) {
    EXPECT_THROW(ParseProgression(bad), std::invalid_argument) << bad;
  }
  const Key a_minor = {9, Mode::kMinor};
  // The dominant seventh in minor takes the raised leading tone: E G# B D.
  EXPECT_EQ(ChordPitchClasses(a_minor, {4, true}), (std::vector<int>{4, 8, 11, 2}));
  // Elsewhere the seventh degree stays natural: G B D over VII.
  EXPECT_EQ(ChordPitchClasses(a_minor, {6, false}), (std::vector<int>{7, 11, 2}));
  // One step down from A (69) lands on G sharp (68) over the dominant but on G natural (67) over
  // the tonic chord. Nine steps up are an octave of seven, to 81, and two more through B to C, 84.
  EXPECT_EQ(StepPitch(a_minor, 69, -1, {4, false}), 68);
  EXPECT_EQ(StepPitch(a_minor, 69, -1, {0, false}), 67);
  EXPECT_EQ(StepPitch(a_minor, 69, 9, {0, false}), 84);
}

TEST(Theory, KeySignaturesFollowTheCircleOfFifths) {
  // Flats count as negative sharps: E flat major (3) has -3, and D minor (2) shares the -1 of F
  // major.
  const std::vector<std::pair<Key, int>> table = {
      {{0, Mode::kMajor}, 0},  {{7, Mode::kMajor}, 1},  {{5, Mode::kMajor}, -1},
      {{3, Mode::kMajor}, -3}, {{9, Mode::kMinor}, 0},  {{4, Mode::kMinor}, 1},
      {{7, Mode::kMinor}, -2}, {{2, Mode::kMinor}, -1}, {{11, Mode::kMajor}, 5},
  };
  for (const auto& [key, sharps] : table) {
    EXPECT_EQ(KeySignatureSharps(key), sharps) << key.tonic;
  }
}

TEST(Composer, RefusesEntriesItCannotMakeSenseOf) {
  const TuneEntry& model = TuneBook()[4];  // one with drums
  // The untouched entry must compose, or the throws below would say nothing about the spoiled
  // field.
  ASSERT_NO_THROW(ComposeTune(model));
  const std::vector<std::pair<const char*, std::function<void(TuneEntry&)>>> table = {
      {"short harmony bar", [](TuneEntry& s) { s.harmony_main = "x---"; }},
      {"long bass bar", [](TuneEntry& s) { s.bass_contrast = "R-----F-------------"; }},
      {"unknown bass symbol", [](TuneEntry& s) { s.bass_main = "R-....Q-...."; }},
      {"unknown harmony symbol", [](TuneEntry& s) { s.harmony_main = "..y.x...x.x."; }},
      {"seven-bar theme", [](TuneEntry& s) { s.theme_b = "I IV V I IV V I"; }},
      {"not a chord", [](TuneEntry& s) { s.intro = "I Z"; }},
      {"outro ending on the dominant", [](TuneEntry& s) { s.outro = "IV V"; }},
      {"outro of one bar", [](TuneEntry& s) { s.outro = "I"; }},
      {"melody beyond the keyboard", [](TuneEntry& s) { s.melody_tonic = 120; }},
      {"bass raised beyond full volume", [](TuneEntry& s) { s.levels.bass = 12; }},
  };
  for (const auto& [name, spoil] : table) {
    // Each case spoils its own copy, so that a throw can only come from that one change.
    TuneEntry entry = model;
    spoil(entry);
    EXPECT_THROW(ComposeTune(entry), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace vx::tunes

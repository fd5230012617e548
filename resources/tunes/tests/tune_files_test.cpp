// The twelve tunes as the build delivers them: sound files that any player
// can read, of the right length, ending cleanly, and each music's four tunes
// alike in character but different in substance.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "resources/tunes/tests/tune_analysis.h"
#include "resources/tunes/tests/tune_table.h"

namespace vx::tunes::testing {
namespace {

constexpr size_t kLargestFile = 1 << 20;  // the player refuses bigger files
// Channels count from 0 here, so this is General MIDI's percussion channel 10.
constexpr int kDrumChannel = 9;

struct LoadedTune {
  std::vector<uint8_t> bytes;
  midi::ParseResult read;
  std::map<std::string, TrackContent> voices;
};

LoadedTune Load(const std::string& file) {
  LoadedTune tune;
  tune.bytes = LoadBytes(DataPath(file));
  tune.read = midi::ParseSmf(tune.bytes);
  // After a failed parse the voices stay empty, so tests look at read.ok() before they use them.
  if (tune.read.ok()) tune.voices = TracksByName(tune.read.file);
  return tune;
}

class TuneFile : public ::testing::TestWithParam<TuneCase> {
 protected:
  // A fatal failure here keeps GoogleTest from running the test body, so the tests may rely on a
  // parsed file. Emptiness is checked first, so that a missing file is reported as missing and not
  // as a broken header.
  void SetUp() override {
    tune_ = Load(GetParam().file);
    ASSERT_FALSE(tune_.bytes.empty()) << DataPath(GetParam().file) << " is missing or empty";
    ASSERT_TRUE(tune_.read.ok()) << tune_.read.error;
  }
  const midi::ParsedFile& file() const { return tune_.read.file; }
  const TrackContent& VoiceNamed(const std::string& name) const {
    static const TrackContent kMissing;
    const auto found = tune_.voices.find(name);
    return found == tune_.voices.end() ? kMissing : found->second;
  }

  LoadedTune tune_;
};

TEST_P(TuneFile, IsASmallStandardMidiFileWithTicksPerQuarter) {
  EXPECT_LT(tune_.bytes.size(), kLargestFile);
  EXPECT_TRUE(file().format == 0 || file().format == 1) << file().format;
  EXPECT_GT(file().division, 0);
  for (const midi::ParsedTrack& track : file().tracks) {
    // Must be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(track.events.empty());
    EXPECT_TRUE(track.events.back().IsMeta(0x2F));
  }
}

TEST_P(TuneFile, ReleasesEveryNoteItStrikes) {
  // Goes through the tracks themselves and not the voices by name, so that tracks sharing a name
  // are each checked.
  for (const midi::ParsedTrack& track : file().tracks) {
    std::string error;
    EXPECT_TRUE(midi::PairNotes(track, &error)) << TrackName(track) << ": " << error;
  }
}

TEST_P(TuneFile, PlaysForOneToThreeMinutesInItsMusicsTempo) {
  // The end tick is turned into seconds through the tempo changes, while the range below is
  // compared with the first tempo alone.
  const double seconds = midi::SecondsAt(file(), midi::EndTick(file()));
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 180.0);
  const auto tempo = FirstTempo(file());
  ASSERT_TRUE(tempo);
  EXPECT_GE(*tempo, GetParam().slowest);
  EXPECT_LE(*tempo, GetParam().fastest);
}

TEST_P(TuneFile, GivesEachVoiceItsOwnChannelAndInstrument) {
  std::set<int> channels;
  for (const char* name : {"Melody", "Harmony", "Bass"}) {
    const TrackContent& voice = VoiceNamed(name);
    // Fatal, because the lines below read channels[0].
    ASSERT_EQ(voice.channels.size(), 1u) << name;
    EXPECT_NE(voice.channels[0], kDrumChannel) << name;
    // insert reports false when an earlier voice already uses the channel.
    EXPECT_TRUE(channels.insert(voice.channels[0]).second) << name << " shares a channel";
    EXPECT_EQ(voice.programs.size(), 1u) << name;
    EXPECT_GE(voice.notes.size(), 50u) << name;
  }
  const auto drums = tune_.voices.find("Drums");
  // Drums must be there exactly when the table says so. A mismatch ends the test before
  // drums->second could be read from the end iterator.
  ASSERT_EQ(drums != tune_.voices.end(), GetParam().drums);
  if (GetParam().drums) {
    EXPECT_EQ(drums->second.channels, std::vector<int>{kDrumChannel});
    EXPECT_GE(drums->second.notes.size(), 100u);
  }
}

TEST_P(TuneFile, PlaysWithDynamicsWithinSensibleVelocities) {
  for (const auto& [name, voice] : tune_.voices) {
    for (const midi::SoundedNote& note : voice.notes) {
      ASSERT_GE(note.velocity, 20) << name;
    }
  }
  const auto& notes = VoiceNamed("Melody").notes;
  ASSERT_FALSE(notes.empty());
  const auto [softest, loudest] =
      std::minmax_element(notes.begin(), notes.end(),
                          [](const auto& a, const auto& b) { return a.velocity < b.velocity; });
  EXPECT_GE(loudest->velocity - softest->velocity, 15);
}

// Every part stops together on the tonic chord: the bass on the tonic, the
// harmony holding a full chord with it, the melody on one of its notes.
TEST_P(TuneFile, EndsTogetherOnItsHomeChord) {
  const auto tonic = TonicFromKeySignature(file());
  ASSERT_TRUE(tonic);
  // The last release is sought over all voices, drums included. If the drums ended later than the
  // rest, the sets below would come out empty and the test would fail.
  uint32_t end = 0;
  for (const auto& [name, voice] : tune_.voices) {
    for (const midi::SoundedNote& note : voice.notes) end = std::max(end, note.end);
  }
  auto final_classes = [&](const char* name) {
    std::set<int> classes;
    for (const midi::SoundedNote& note : VoiceNamed(name).notes) {
      // Only a release on exactly the last tick counts. Pitches are reduced to their class, so a
      // tonic doubled in octaves is still one entry.
      if (note.end == end) classes.insert(note.pitch % 12);
    }
    return classes;
  };
  EXPECT_EQ(final_classes("Bass"), std::set<int>{*tonic});
  const std::set<int> chord = final_classes("Harmony");
  // Counts different pitch classes, so a tonic and fifth doubled in octaves would not pass as a
  // full chord.
  EXPECT_GE(chord.size(), 3u);
  EXPECT_EQ(chord.count(*tonic), 1u);
  const std::set<int> melody = final_classes("Melody");
  // Fatal, because the next line dereferences begin().
  ASSERT_EQ(melody.size(), 1u);
  EXPECT_EQ(chord.count(*melody.begin()), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllTunes, TuneFile, ::testing::ValuesIn(TuneCases()),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           // GoogleTest allows no dots in test names, so the name is cut at the
                           // first one; a name without a dot is kept whole.
                           return name.substr(0, name.find('.'));
                         });

// Successive intervals of the melody, so that the same tune moved to another
// key still counts as the same.
std::vector<int> MelodyShape(const LoadedTune& tune) {
  // A copy, because the notes arrive in order of release and must be sorted by their start.
  std::vector<midi::SoundedNote> notes = tune.voices.at("Melody").notes;
  std::sort(notes.begin(), notes.end(),
            [](const auto& a, const auto& b) { return a.start < b.start; });
  std::vector<int> shape;
  // Pitches 60, 64, 62 give 4, -2, and so do 62, 66, 64. Fewer than two notes give an empty shape.
  for (size_t i = 1; i < notes.size(); ++i) shape.push_back(notes[i].pitch - notes[i - 1].pitch);
  return shape;
}

std::vector<int> Instruments(const LoadedTune& tune) {
  std::vector<int> programs;
  for (const char* name : {"Melody", "Harmony", "Bass"}) {
    // Both at() calls throw if the voice or its program is missing.
    programs.push_back(tune.voices.at(name).programs.at(0));
  }
  return programs;
}

TEST(TuneMusics, FourTunesOfAMusicDifferInKeyMelodyAndInstruments) {
  std::map<std::string, std::vector<LoadedTune>> musics;
  for (const TuneCase& tune : TuneCases()) musics[tune.music].push_back(Load(tune.file));
  for (const auto& [music, tunes] : musics) {
    ASSERT_EQ(tunes.size(), 4u) << music;
    // All four must be readable before any pair is compared, because MelodyShape and Instruments
    // look voices up with at().
    for (const LoadedTune& tune : tunes) ASSERT_TRUE(tune.read.ok()) << music;
    for (size_t a = 0; a < tunes.size(); ++a) {
      // Starting b after a compares each pair once: six pairs for four tunes.
      for (size_t b = a + 1; b < tunes.size(); ++b) {
        SCOPED_TRACE(music + " " + std::to_string(a + 1) + " and " + std::to_string(b + 1));
        // The payload holds the sharps and the mode, so C major and A minor count as different
        // keys though both have no sharps.
        EXPECT_NE(FirstMeta(tunes[a].read.file, 0x59)->payload,
                  FirstMeta(tunes[b].read.file, 0x59)->payload);
        EXPECT_NE(MelodyShape(tunes[a]), MelodyShape(tunes[b]));
        EXPECT_NE(Instruments(tunes[a]), Instruments(tunes[b]));
        // Meta type 0x58 is the time signature, the one thing here that the tunes of a music must
        // have in common.
        EXPECT_EQ(FirstMeta(tunes[a].read.file, 0x58)->payload,
                  FirstMeta(tunes[b].read.file, 0x58)->payload);
      }
    }
  }
}

}  // namespace
}  // namespace vx::tunes::testing

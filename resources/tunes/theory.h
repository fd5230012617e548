// Keys, scale steps and chords: the little music theory the composer needs.
#pragma once

#include <string_view>
#include <vector>

namespace vx::tunes {

enum class Mode { kMajor, kMinor };

struct Key {
  int tonic = 0;  // pitch class, 0 = C
  Mode mode = Mode::kMajor;
};

// A chord built in thirds on a degree of the scale (0 = I).
struct Chord {
  int degree = 0;
  bool seventh = false;
  bool operator==(const Chord&) const = default;
};

// The chords of one bar, sharing it equally.
using BarChords = std::vector<Chord>;

int FloorMod(int value, int divisor);
int FloorDiv(int value, int divisor);

// Reads a progression such as "I vi IV-V V7": bars separated by spaces,
// chords sharing a bar joined by '-', roman numerals in either case with an
// optional 7. Throws std::invalid_argument on anything else.
std::vector<BarChords> ParseProgression(std::string_view text);

// Melodies are written in scale steps: 0 is the tonic at `tonic_note`, 7 the
// tonic an octave up, negative steps lie below. In minor keys the seventh
// degree is raised over the dominant chord, as in the harmonic minor scale.
int StepPitch(const Key& key, int tonic_note, int step, const Chord& over);

bool IsChordTone(int step, const Chord& chord);

// A step that clashes with the chord even in passing: the lowered sixth
// against the raised leading tone of the dominant in minor.
bool IsAvoided(const Key& key, int step, const Chord& chord);

// The chord's pitch classes from its root upwards.
std::vector<int> ChordPitchClasses(const Key& key, const Chord& chord);

// Sharps (negative: flats) of the key signature.
int KeySignatureSharps(const Key& key);

}  // namespace vx::tunes

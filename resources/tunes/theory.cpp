/*
 * Turns progression text into chords, and scale steps into pitches within a key. Parsing splits
 * the text at spaces into bars and each bar at dashes into chords. The pitch functions count
 * degrees from 0 and reduce steps with floor arithmetic, so steps below the tonic work like those
 * above it.
 */
#include "resources/tunes/theory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

namespace vx::tunes {
namespace {

constexpr std::array<int, 7> kMajorScale = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinorScale = {0, 2, 3, 5, 7, 8, 10};
constexpr int kDominant = 4;
constexpr int kSeventhDegree = 6;
constexpr int kSixthDegree = 5;

Chord ParseChord(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kNumerals = {"i", "ii", "iii", "iv",
                                                                "v", "vi", "vii"};
  Chord chord;
  // The 7 must go before the lookup, which compares whole numerals: "V7" becomes "v", degree 4
  // with a seventh. Empty text or a lone "7" matches nothing and throws.
  if (!text.empty() && text.back() == '7') {
    chord.seventh = true;
    text.remove_suffix(1);
  }
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t degree = 0; degree < kNumerals.size(); ++degree) {
    if (lower == kNumerals[degree]) {
      chord.degree = static_cast<int>(degree);
      return chord;
    }
  }
  throw std::invalid_argument("not a chord: \"" + std::string(text) + "\"");
}

BarChords ParseBar(std::string_view text) {
  BarChords bar;
  size_t start = 0;
  while (true) {
    const size_t dash = text.find('-', start);
    // Without a dash the count is still huge, so substr takes the rest. A trailing dash leaves an
    // empty piece, which ParseChord rejects.
    bar.push_back(ParseChord(text.substr(start, dash - start)));
    if (dash == std::string_view::npos) return bar;
    start = dash + 1;
  }
}

}  // namespace

// For a positive divisor the result is 0 to divisor - 1, where % alone would give -1 for -1 and 7
// instead of 6.
int FloorMod(int value, int divisor) {
  const int rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// Taking the remainder off first makes the division exact: -1 by 7 gives (-1 - 6) / 7 = -1, not 0.
int FloorDiv(int value, int divisor) { return (value - FloorMod(value, divisor)) / divisor; }

std::vector<BarChords> ParseProgression(std::string_view text) {
  std::vector<BarChords> bars;
  size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    const size_t end = std::min(text.find(' ', start), text.size());
    bars.push_back(ParseBar(text.substr(start, end - start)));
    start = end;
  }
  if (bars.empty()) throw std::invalid_argument("empty progression");
  return bars;
}

int StepPitch(const Key& key, int tonic_note, int step, const Chord& over) {
  const auto& scale = key.mode == Mode::kMajor ? kMajorScale : kMinorScale;
  const int degree = FloorMod(step, 7);
  const bool raised =
      key.mode == Mode::kMinor && degree == kSeventhDegree && over.degree == kDominant;
  // In A minor with the tonic at 69, step -1 over the dominant is 69 - 12 + 10 + 1 = 68.
  return tonic_note + 12 * FloorDiv(step, 7) + scale[degree] + (raised ? 1 : 0);
}

bool IsChordTone(int step, const Chord& chord) {
  const int above_root = FloorMod(step - chord.degree, 7);
  return above_root == 0 || above_root == 2 || above_root == 4 ||
         (chord.seventh && above_root == 6);
}

bool IsAvoided(const Key& key, int step, const Chord& chord) {
  return key.mode == Mode::kMinor && chord.degree == kDominant && FloorMod(step, 7) == kSixthDegree;
}

// The order is root, third, fifth, seventh, not ascending: V7 in A minor gives 4, 8, 11, 2.
std::vector<int> ChordPitchClasses(const Key& key, const Chord& chord) {
  std::vector<int> classes;
  for (int third = 0; third < (chord.seventh ? 4 : 3); ++third) {
    classes.push_back(FloorMod(StepPitch(key, key.tonic, chord.degree + 2 * third, chord), 12));
  }
  return classes;
}

int KeySignatureSharps(const Key& key) {
  // Indexed by the pitch class of the major key.
  static constexpr std::array<int, 12> kMajorSharps = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};
  // A minor key shares the signature of the major key three semitones up: A minor, 9 + 3 = 12,
  // wraps to 0, no sharps.
  const int major_tonic = key.mode == Mode::kMajor ? key.tonic : key.tonic + 3;
  return kMajorSharps[FloorMod(major_tonic, 12)];
}

}  // namespace vx::tunes

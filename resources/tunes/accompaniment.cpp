/*
 * Turns chords into MIDI note numbers for the harmony and bass parts. VoiceChord tries every
 * inversion and keeps the cheapest, PlaceRoot weighs the octaves open to a bass root, and BassNote
 * builds the other bass notes on that root. Nothing is remembered between calls, so the caller
 * passes back the last voicing or root to keep a line smooth.
 */
#include "resources/tunes/accompaniment.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace vx::tunes {
namespace {

// The bass stays between A1 and E3, where it is clear without growling.
constexpr int kBassLowest = 33;
constexpr int kBassHighest = 52;
constexpr int kBassHome = 41;
constexpr int kBassFifthCeiling = 55;

// `previous` must not be empty, or the untouched maximum would overflow the sum; VoiceChord checks
// this first.
int Movement(const std::vector<int>& voicing, const std::vector<int>& previous) {
  int total = 0;
  for (int note : voicing) {
    int nearest = std::numeric_limits<int>::max();
    for (int old : previous) nearest = std::min(nearest, std::abs(note - old));
    total += nearest;
  }
  return total;
}

// The nearest note of pitch class `pitch_class` at or above `note`.
int AtOrAbove(int note, int pitch_class) { return note + FloorMod(pitch_class - note, 12); }

}  // namespace

std::vector<int> VoiceChord(const Key& key, const Chord& chord, const std::vector<int>& previous,
                            int floor) {
  const std::vector<int> classes = ChordPitchClasses(key, chord);
  const int size = static_cast<int>(classes.size());
  std::vector<int> best;
  int best_cost = std::numeric_limits<int>::max();
  for (int inversion = 0; inversion < size; ++inversion) {
    std::vector<int> voicing = {AtOrAbove(floor, classes[inversion])};
    for (int i = 1; i < size; ++i) {
      voicing.push_back(AtOrAbove(voicing.back() + 1, classes[(inversion + i) % size]));
    }
    // Without a previous chord the bottom note aims at floor + 5: with floor 55 and classes 0, 4,
    // 7 the bottoms 60, 64 and 55 cost 0, 4 and 5.
    const int cost =
        previous.empty() ? std::abs(voicing.front() - (floor + 5)) : Movement(voicing, previous);
    if (cost < best_cost) {
      best = voicing;
      best_cost = cost;
    }
  }
  return best;
}

int BrokenChordNote(const std::vector<int>& voicing, int index) {
  const int size = static_cast<int>(voicing.size());
  return voicing[index % size] + 12 * (index / size);
}

int PlaceRoot(const Key& key, const Chord& chord, int previous_root) {
  const int pitch_class = ChordPitchClasses(key, chord).front();
  // Near the previous root for a smooth line, but drawn back towards the
  // middle of the register so that it cannot drift to one end and stay.
  auto cost = [previous_root](int note) {
    return 2 * std::abs(note - previous_root) + std::abs(note - kBassHome);
  };
  int best = AtOrAbove(kBassLowest, pitch_class);
  // For class 0 after root 40, note 36 costs 8 + 5 and 48 costs 16 + 7, so 36 stays.
  for (int note = best + 12; note <= kBassHighest; note += 12) {
    if (cost(note) < cost(best)) best = note;
  }
  return best;
}

int BassNote(const Key& key, char symbol, const Chord& chord, int root, const Chord& next) {
  const std::vector<int> classes = ChordPitchClasses(key, chord);
  switch (symbol) {
    case 'R':
      return root;
    case 'O':
      return root + 12;
    case 'T':
      return AtOrAbove(root + 1, classes[1]);
    case 'F': {
      const int fifth = AtOrAbove(root + 1, classes[2]);
      return fifth > kBassFifthCeiling ? fifth - 12 : fifth;
    }
    case 'A': {
      const int target = PlaceRoot(key, next, root);
      const int leading = FloorMod(StepPitch(key, key.tonic, next.degree - 1, next), 12);
      // The nearest leading note at or below the target: target 43 with leading class 6 gives 42.
      return target - FloorMod(target - leading, 12);
    }
    default:
      throw std::invalid_argument(std::string("unknown bass symbol '") + symbol + "'");
  }
}

}  // namespace vx::tunes

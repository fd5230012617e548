// Bar patterns written as strings on the slot grid.
#pragma once

#include <string_view>
#include <vector>

#include "resources/tunes/theory.h"

namespace vx::tunes {

// One sounding symbol of a pattern: where it starts, how many slots it
// lasts, and what it is.
struct Hit {
  int slot;
  int length;
  char symbol;
};

// Reads a pattern: any symbol but '-' and '.' starts a hit, '-' holds it,
// '.' is silence. Throws std::invalid_argument unless the pattern fills
// exactly `slots` slots.
std::vector<Hit> ReadPattern(std::string_view pattern, int slots);

// As ReadPattern, but a hit held across a change of chord is struck again on
// the new chord, so that accompaniment always sounds the chord of the moment.
std::vector<Hit> ReadPatternOverChords(std::string_view pattern, int slots, int chord_count);

// The chord sounding at `slot` of a bar shared equally by `chords`.
int ChordIndexAt(int slot, int slots, int chord_count);

}  // namespace vx::tunes

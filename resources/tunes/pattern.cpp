/*
 * Turns a pattern string into timed hits, one character to a slot. The plain reader checks the
 * length and builds the hits; the chord-aware reader runs it first, then cuts each hit wherever
 * the chord index changes, so both follow the same symbol rules and throw the same error.
 */
#include "resources/tunes/pattern.h"

#include <stdexcept>
#include <string>

namespace vx::tunes {

std::vector<Hit> ReadPattern(std::string_view pattern, int slots) {
  if (static_cast<int>(pattern.size()) != slots) {
    throw std::invalid_argument("pattern \"" + std::string(pattern) + "\" does not fill " +
                                std::to_string(slots) + " slots");
  }
  std::vector<Hit> hits;
  bool holding = false;
  for (int slot = 0; slot < slots; ++slot) {
    const char symbol = pattern[slot];
    if (symbol == '-') {
      // A hold at the start or after silence has no hit to extend and counts as silence.
      if (holding) ++hits.back().length;
    } else if (symbol == '.') {
      holding = false;
    } else {
      hits.push_back({slot, 1, symbol});
      holding = true;
    }
  }
  return hits;
}

// Division rounds down: with 12 slots and 2 chords, slots 0 to 5 give 0 and 6 to 11 give 1.
int ChordIndexAt(int slot, int slots, int chord_count) { return slot * chord_count / slots; }

std::vector<Hit> ReadPatternOverChords(std::string_view pattern, int slots, int chord_count) {
  std::vector<Hit> hits;
  for (const Hit& hit : ReadPattern(pattern, slots)) {
    Hit piece = hit;
    for (int slot = hit.slot + 1; slot < hit.slot + hit.length; ++slot) {
      if (ChordIndexAt(slot, slots, chord_count) != ChordIndexAt(piece.slot, slots, chord_count)) {
        piece.length = slot - piece.slot;
        hits.push_back(piece);
        // The length stays 0 until the next cut, or the end of the hit, settles it.
        piece = {slot, 0, hit.symbol};
      }
    }
    piece.length = hit.slot + hit.length - piece.slot;
    hits.push_back(piece);
  }
  return hits;
}

}  // namespace vx::tunes

// How chords and bass notes are placed on the keyboard.
#pragma once

#include <vector>

#include "resources/tunes/theory.h"

namespace vx::tunes {

// A close voicing of `chord` starting between `floor` and an octave above,
// moving as little as possible from `previous` (ascending, may be empty).
std::vector<int> VoiceChord(const Key& key, const Chord& chord, const std::vector<int>& previous,
                            int floor);

// Note `index` of a broken chord: counted from the bottom of `voicing`,
// continuing an octave higher past its top.
int BrokenChordNote(const std::vector<int>& voicing, int index);

// The bass note for a pattern symbol over `chord`, given where the chord's
// root lies (`root`) and the chord that comes next.
int BassNote(const Key& key, char symbol, const Chord& chord, int root, const Chord& next);

// The root of `chord` in the bass register, as near `previous_root` as fits.
int PlaceRoot(const Key& key, const Chord& chord, int previous_root);

}  // namespace vx::tunes

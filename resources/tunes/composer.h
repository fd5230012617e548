// Turns one entry of the tune book into the bytes of a Standard MIDI File.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/tunes/tune_book.h"

namespace vx::tunes {

// Always the same bytes for the same entry. Throws std::invalid_argument
// when the entry is inconsistent (a pattern that does not fill its bar, a
// theme that is not eight bars long, an outro not ending on the tonic).
std::vector<uint8_t> ComposeTune(const TuneEntry& entry);

}  // namespace vx::tunes

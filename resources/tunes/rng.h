// The tunes' only source of chance.
#pragma once

#include <cstdint>

namespace vx::tunes {

// SplitMix64. The standard library's distributions may differ between
// implementations, and the tunes must come out byte for byte the same on
// every build, so every draw goes through these few whole-number functions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A whole number in [0, n); n must be positive.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  // True in about `percent` cases out of a hundred.
  bool Percent(int percent) { return Below(100) < percent; }

  // An independent stream, so that extra draws in one part of a tune leave
  // the other parts as they were.
  Rng Fork(uint64_t salt) { return Rng(Next() ^ (salt * 0xD1B54A32D192ED03ULL)); }

 private:
  uint64_t state_;
};

}  // namespace vx::tunes

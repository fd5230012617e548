// The random generator of a run: one per Platform, seeded once.
#pragma once

#include <cstdint>
#include <random>

namespace vx::platform {

class Random {
 public:
  // From the clock and the system's entropy: Main, once per run.
  void Randomize();
  void Seed(uint64_t seed) { generator_.seed(seed); }
  // Uniform in [0, 1): every double on the 2^-53 grid, never 1 itself.
  double Rnd() { return static_cast<double>(generator_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 generator_{0x5eed};
};

}  // namespace vx::platform

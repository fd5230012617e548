/*
 * Seeds the generator with a clock count XORed with 32 random bits in the upper half.
 */
#include "platform/random.h"

#include <chrono>

namespace vx::platform {

void Random::Randomize() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::random_device device;
  generator_.seed(static_cast<uint64_t>(now) ^ (uint64_t{device()} << 32));
}

}  // namespace vx::platform

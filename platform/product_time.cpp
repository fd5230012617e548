#include "platform/product_time.h"

#include <algorithm>
#include <cstdlib>

namespace vx::platform {

int ProductWait(int milliseconds) {
#ifdef VEXLAR_TEST_TIME
  // Read at every call: waits are set up rarely, never polled.
  if (const char* text = std::getenv("VEXLAR_TEST_TIME_DIVISOR")) {
    char* end = nullptr;
    const long divisor = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && divisor > 1) {
      return std::max(1, static_cast<int>(milliseconds / divisor));
    }
  }
#endif
  return milliseconds;
}

}  // namespace vx::platform

#include "platform/product_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vx::platform {
namespace {

void SetDivisor(const char* text) {
#ifdef _WIN32
  // An empty value takes the variable away.
  _putenv(("VEXLAR_TEST_TIME_DIVISOR=" + std::string(text == nullptr ? "" : text)).c_str());
#else
  if (text == nullptr) {
    unsetenv("VEXLAR_TEST_TIME_DIVISOR");
  } else {
    setenv("VEXLAR_TEST_TIME_DIVISOR", text, 1);
  }
#endif
}

// The tests' build shortens the program's long waits by the divisor the
// environment gives; anything that is not a whole number above 1 leaves
// them as they are, and no wait becomes nothing.
TEST(ProductWait, DividesByTheTestsDivisorOnly) {
  struct Case {
    const char* name;
    const char* divisor;
    int wait, expected;
  } const cases[] = {
      {"no divisor", nullptr, 60000, 60000},
      {"a minute in tenths", "10", 60000, 6000},
      {"the music's look", "6", 10000, 1666},
      {"one", "1", 60000, 60000},
      {"zero", "0", 60000, 60000},
      {"negative", "-5", 60000, 60000},
      {"not a number", "fast", 60000, 60000},
      {"a number and more", "10x", 60000, 60000},
      {"empty", "", 60000, 60000},
      {"larger than the wait", "100000", 60000, 1},
  };
  for (const Case& c : cases) {
    SetDivisor(c.divisor);
    EXPECT_EQ(ProductWait(c.wait), c.expected) << c.name;
  }
  SetDivisor(nullptr);
}

}  // namespace
}  // namespace vx::platform

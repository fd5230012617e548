// The number reader on any text and any double. Nothing may crash; the
// conversions either give a value or throw ConversionError, and what they
// give must agree with each other: a whole-text number reads as its leading
// number, rounding goes to the nearest whole number with halves to even, and
// the decimal text of a finite double reads back as nearly the same double.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "scratch.h"
#include "platform/formats/number.h"

namespace {

using vx::platform::ConversionError;

template <typename F>
auto Try(F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

// The whole-number conversions of one double, checked against the rounding
// rule and the width.
template <typename Int>
void CheckWhole(double value, std::optional<Int> got) {
  const double low = std::numeric_limits<Int>::min(), high = std::numeric_limits<Int>::max();
  if (!std::isfinite(value)) {
    VX_FUZZ_CHECK(!got);
    return;
  }
  const double rounded = std::nearbyint(value);
  VX_FUZZ_CHECK(got.has_value() == (rounded >= low && rounded <= high));
  if (!got) return;
  const double distance = std::fabs(static_cast<double>(*got) - value);
  VX_FUZZ_CHECK(distance <= 0.5);
  if (distance == 0.5) VX_FUZZ_CHECK(*got % 2 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx::platform;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const bool numeric = IsNumber(text);
  const std::optional<double> value = Try([&] { return LeadingNumber(text); });
  // A text that is one number reads as that number, without failing.
  if (numeric) VX_FUZZ_CHECK(value.has_value());

  const std::optional<int16_t> asInt = Try([&] { return RoundToInt16(text); });
  const std::optional<int32_t> asLong = Try([&] { return RoundToInt32(text); });
  if (!numeric) {
    VX_FUZZ_CHECK(!asInt && !asLong);
  } else {
    CheckWhole<int16_t>(*value, asInt);
    CheckWhole<int32_t>(*value, asLong);
  }
  if (value) {
    CheckWhole<int16_t>(*value, Try([&] { return RoundToInt16(*value); }));
    CheckWhole<int32_t>(*value, Try([&] { return RoundToInt32(*value); }));
  }

  // The raw bytes as a double, infinities and NaNs included.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckWhole<int16_t>(raw, Try([&] { return RoundToInt16(raw); }));
    CheckWhole<int32_t>(raw, Try([&] { return RoundToInt32(raw); }));
    const std::string decimal = NumberText(raw);
    if (std::isfinite(raw)) VX_FUZZ_CHECK(decimal.front() == (raw < 0 ? '-' : ' '));
    // Fifteen digits round the largest doubles up past the range, so those
    // are left out of the round trip.
    if (std::fabs(raw) < 1e300) {
      VX_FUZZ_CHECK(IsNumber(decimal));
      const double back = LeadingNumber(decimal);
      VX_FUZZ_CHECK(std::fabs(back - raw) <=
                    std::fabs(raw) * 1e-14 + std::numeric_limits<double>::denorm_min());
    }
  }
  return 0;
}

#include "platform/formats/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace vx::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The C library's isdigit and strtod follow the locale; the settings file and
// the command line are read the same way everywhere.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of text[start..] that forms a number, or 0.
// Writes the number's own characters (without blanks) to out.
size_t ScanNumber(const std::string& text, size_t start, std::string& out) {
  size_t i = start;
  out.clear();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    out += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    out += text[i++];
    while (i < text.size() && IsDigit(text[i])) {
      out += text[i++];
      ++digits;
    }
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it; "2e" is the number 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    size_t expDigits = 0;
    while (j < text.size() && IsDigit(text[j])) {
      exp += text[j++];
      ++expDigits;
    }
    if (expDigits > 0) {
      out += exp;
      i = j;
    }
  }
  return i - start;
}

// Whether an unsigned number in ScanNumber's form that a double cannot hold
// is too large rather than too small: the power of ten of its first
// significant digit, moved by the exponent, lies above zero. The margins are
// hundreds of powers of ten either way, so a saturated exponent decides it.
bool TooLarge(std::string_view number) {
  const size_t e = std::min(number.find('e'), number.size());
  const std::string_view mantissa = number.substr(0, e);
  long long exponent = 0;
  bool negative = false;
  for (char c : number.substr(std::min(e + 1, number.size()))) {
    if (c == '-') negative = true;
    if (IsDigit(c)) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
  }
  if (negative) exponent = -exponent;
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  const long long place = first < point
                              ? static_cast<long long>(point - first) - 1
                              : static_cast<long long>(point) - static_cast<long long>(first);
  return place + exponent > 0;
}

// The value of a number in ScanNumber's form, with the C rules whatever the
// locale (under a German one strtod would stop at the decimal point), or
// nothing when it lies beyond the range of a double. A number too small for
// a double reads as zero.
std::optional<double> ToDouble(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
    number.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (TooLarge(number)) return std::nullopt;
    value = 0;
  }
  return negative ? -value : value;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) throw ConversionError("not a finite number");
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

template <typename Int>
Int ToWhole(double value) {
  double rounded = RoundHalfEven(value);
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    throw ConversionError("overflow");
  }
  return static_cast<Int>(rounded);
}

double WholeText(const std::string& text) {
  if (!IsNumber(text)) throw ConversionError("type mismatch");
  return LeadingNumber(text);
}

}  // namespace

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string number;
  if (ScanNumber(text, i, number) == 0) return 0.0;
  const std::optional<double> value = ToDouble(number);
  if (!value) throw ConversionError("number beyond range");
  return *value;
}

bool IsNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string number;
  size_t length = ScanNumber(text, i, number);
  if (length == 0) return false;
  i += length;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i == text.size() && ToDouble(number).has_value();
}

int16_t RoundToInt16(double value) { return ToWhole<int16_t>(value); }
int32_t RoundToInt32(double value) { return ToWhole<int32_t>(value); }
int16_t RoundToInt16(const std::string& text) { return RoundToInt16(WholeText(text)); }
int32_t RoundToInt32(const std::string& text) { return RoundToInt32(WholeText(text)); }

std::string NumberText(double value) {
  // Fifteen significant digits, as printf's "%.15g" in the C locale.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, written.ptr);
  return value < 0 ? text : " " + text;
}

std::optional<WindowIdText> ReadWindowId(const std::string& text) {
  WindowIdText id;
  id.hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t first = id.hexadecimal ? 2 : 0;
  if (text.size() == first) return std::nullopt;
  const uint64_t base = id.hexadecimal ? 16 : 10;
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    uint64_t digit = base;
    if (IsDigit(c)) digit = static_cast<uint64_t>(c - '0');
    if (id.hexadecimal && c >= 'a' && c <= 'f') digit = static_cast<uint64_t>(c - 'a' + 10);
    if (id.hexadecimal && c >= 'A' && c <= 'F') digit = static_cast<uint64_t>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    id.value = id.value > (kMost - digit) / base ? kMost : id.value * base + digit;
  }
  return id;
}

}  // namespace vx::platform

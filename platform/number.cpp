/*
 * Converts between text and numbers. Val reads the longest number at the front of a text, while
 * IsNumeric demands that nothing but blanks surrounds it; both leave the scanning to ScanNumber.
 * The text forms of CInt and CLng check with IsNumeric, convert with Val, then round and check the
 * range as the double forms do.
 */
#include "platform/number.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vx::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the longest prefix of text[start..] that forms a number, or 0.
// Writes the number's own characters (without blanks) to out.
size_t ScanNumber(const std::string& text, size_t start, std::string& out) {
  size_t i = start;
  out.clear();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    out += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    out += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      ++digits;
    }
  }
  // Digits on either side of the point will do, so ".5" and "5." are numbers but "-" and "." are
  // not. In that case out can still hold those characters, so callers must go by the returned
  // length.
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it; "2e" is the number 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    // Written as "e" whichever letter was read, because strtod does not take d as an exponent:
    // "1D3" becomes "1e3", which is 1000.
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    size_t expDigits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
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

double ToDouble(const std::string& number) {
  errno = 0;
  double value = std::strtod(number.c_str(), nullptr);
  // ERANGE is also set for numbers too small to represent; those pass with the tiny or zero value
  // strtod returns.
  if (errno == ERANGE && std::isinf(value)) throw ConversionError("number beyond range");
  return value;
}

double RoundHalfEven(double value) {
  // Also keeps NaN from ToWhole, where it would pass both range comparisons and reach the cast.
  if (!std::isfinite(value)) throw ConversionError("not a finite number");
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

template <typename Int>
Int ToWhole(double value) {
  // The range is checked after rounding: for 16 bits 32767.4 gives 32767, 32767.5 becomes 32768
  // and overflows, and -32768.5 rounds to -32768 and passes. Int's limits must be exact as
  // doubles, as those of 16 and 32 bits are.
  double rounded = RoundHalfEven(value);
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    throw ConversionError("overflow");
  }
  return static_cast<Int>(rounded);
}

double WholeText(const std::string& text) {
  // Refuses what Val would let through: "12x" is 12 to Val and an empty text 0, but both throw
  // here.
  if (!IsNumeric(text)) throw ConversionError("type mismatch");
  return Val(text);
}

}  // namespace

double Val(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string number;
  if (ScanNumber(text, i, number) == 0) return 0.0;
  return ToDouble(number);
}

bool IsNumeric(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string number;
  size_t length = ScanNumber(text, i, number);
  if (length == 0) return false;
  i += length;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return false;
  errno = 0;
  double value = std::strtod(number.c_str(), nullptr);
  // A number too large, such as "1e999", is not numeric here, while Val throws for it.
  return !(errno == ERANGE && std::isinf(value));
}

int16_t CInt(double value) { return ToWhole<int16_t>(value); }
int32_t CLng(double value) { return ToWhole<int32_t>(value); }
int16_t CInt(const std::string& text) { return CInt(WholeText(text)); }
int32_t CLng(const std::string& text) { return CLng(WholeText(text)); }

std::string Str(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  // The space takes the place of a minus sign: 5 gives " 5" and -5 gives "-5".
  return value < 0 ? text : " " + text;
}

}  // namespace vx::platform

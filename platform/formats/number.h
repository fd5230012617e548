// Reading and writing numbers the way the settings file and the command line
// have always been read: leniently, with halves rounded to even, and with
// overflow as a failure the caller's guard handles. The C rules hold whatever
// the locale: the decimal point is always '.', whatever the user's language.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vx::platform {

// Thrown by the conversions that can fail; a procedure's guard catches it.
struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The leading number of the text: blanks skipped, then a sign, digits, a
// decimal point and an exponent, stopping at the first character that cannot
// continue the number. No number gives 0. Throws when the number lies beyond
// the range of a double.
double LeadingNumber(const std::string& text);

// True when the whole text, blanks around it allowed, is one number.
bool IsNumber(const std::string& text);

// The nearest whole number, an exact half going to the even neighbour.
// Throws when the result does not fit the width.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);

// The same for a text that must be a number as a whole; throws otherwise.
int16_t RoundToInt16(const std::string& text);
int32_t RoundToInt32(const std::string& text);

// Decimal text with one leading blank where a minus sign would stand.
std::string NumberText(double value);

// A window id as the saver frameworks write one: decimal digits, or "0x"
// ("0X") and hexadecimal digits of either case, the whole text and nothing
// else. A value past 64 bits reads as the largest 64-bit one; no window id
// comes near it. Each caller keeps to the ids its system can name.
struct WindowIdText {
  uint64_t value = 0;
  bool hexadecimal = false;
};
std::optional<WindowIdText> ReadWindowId(const std::string& text);

}  // namespace vx::platform

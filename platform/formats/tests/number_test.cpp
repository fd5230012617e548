#include "platform/formats/number.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

struct ValCase {
  const char* name;
  const char* text;
  double expected;
};

TEST(LeadingNumber, ReadsTheLeadingNumberLeniently) {
  const ValCase cases[] = {
      {"empty", "", 0},
      {"no number", "abc", 0},
      {"leading blank", " 1", 1},
      {"tabs and blanks", " \t 42", 42},
      {"negative", "-7", -7},
      {"plus sign", "+3", 3},
      {"fraction", "2.5", 2.5},
      {"point first", ".5", 0.5},
      {"exponent", "1e3", 1000},
      {"negative exponent", "25E-1", 2.5},
      {"exponent without digits stops", "2e", 2},
      {"junk after number", "12abc", 12},
      {"second point stops", "1.2.3", 1.2},
      {"sign alone", "-", 0},
      {"blank inside stops", "1 2", 1},
      {"comma is no decimal point", "2,5", 2},
      {"too small for a double reads as zero", "1e-999", 0},
      {"too small with many digits", "12345.678e-400", 0},
      {"large exponent, small number", "0.00001e312", 1e307},
      {"small exponent, large number", "100000e-300", 1e-295},
      {"zero with a huge exponent", "0e99999999999999999999", 0},
  };
  for (const ValCase& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << c.name;
}

TEST(LeadingNumber, NumberBeyondDoubleFails) {
  for (const char* text : {"1e999", "-1e999", "1000e306", "0.001e312", "1e99999999999999999999"}) {
    EXPECT_THROW(LeadingNumber(text), ConversionError) << text;
  }
  EXPECT_DOUBLE_EQ(LeadingNumber("1.7976931348623157e308"), 1.7976931348623157e308);
  // The digits, not the exponent's sign, decide between too large and too small.
  const std::string zeros(400, '0');
  EXPECT_THROW(LeadingNumber("1" + zeros + "e-5"), ConversionError);
  EXPECT_EQ(LeadingNumber("0." + zeros + "1e5"), 0);
}

TEST(RoundToInt, RoundsHalvesToEven) {
  const std::pair<double, int16_t> cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {0.5, 0},
                                              {1.5, 2},   {2.4, 2},   {2.6, 3},   {-0.5, 0},
                                              {32767, 32767}, {-32768.4, -32768}};
  for (auto [value, expected] : cases) EXPECT_EQ(RoundToInt16(value), expected) << value;
}

TEST(RoundToInt, OverflowFails) {
  EXPECT_THROW(RoundToInt16(32767.5), ConversionError);  // rounds to 32768
  EXPECT_THROW(RoundToInt16(-32768.6), ConversionError);
  EXPECT_THROW(RoundToInt16(1e300), ConversionError);
  EXPECT_EQ(RoundToInt32(2147483647.0), 2147483647);
  EXPECT_THROW(RoundToInt32(2147483648.0), ConversionError);
}

TEST(RoundToInt, TextMustBeANumberAsAWhole) {
  EXPECT_EQ(RoundToInt16(" 12 "), 12);
  EXPECT_EQ(RoundToInt32("1234"), 1234);
  EXPECT_THROW(RoundToInt16("Not Found"), ConversionError);
  EXPECT_THROW(RoundToInt16("12a"), ConversionError);
  EXPECT_THROW(RoundToInt32(""), ConversionError);
}

TEST(IsNumber, WholeTextWithBlanksAround) {
  EXPECT_TRUE(IsNumber(" 1234"));
  EXPECT_TRUE(IsNumber("-1.5e2 "));
  EXPECT_FALSE(IsNumber("/p 1234"));
  EXPECT_FALSE(IsNumber("12a4"));
  EXPECT_FALSE(IsNumber(""));
  EXPECT_FALSE(IsNumber(" "));
  EXPECT_FALSE(IsNumber("1e999"));
}

TEST(NumberText, LeadingBlankForNonNegative) {
  EXPECT_EQ(NumberText(1), " 1");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(140), " 140");
}

// Window ids as hack mode reads them (--window-id, XSCREENSAVER_WINDOW) and
// as the preview reads the last word of its command line.
TEST(ReadWindowId, DecimalOrHexadecimalAsAWhole) {
  constexpr uint64_t kMost = UINT64_MAX;
  struct Case {
    const char* text;
    std::optional<uint64_t> value;  // nothing: no window id
    bool hexadecimal;
  } cases[] = {
      {"77", 77, false},
      {"0x50d", 0x50d, true},
      {"0X1a", 0x1A, true},            // either case, in the prefix and the digits
      {"0x3a00007", 0x3a00007, true},  // as a framework's settings dialog passes it
      {"0x1e5", 0x1e5, true},          // e is a digit here, no exponent
      {"0x0000000001A", 0x1A, true},   // leading zeros add nothing
      {"0", 0, false},                 // zero is a number; callers refuse it as a window
      {"0x0", 0, true},
      {"4294967296", 4294967296u, false},         // past 32 bits: callers refuse it
      {"0x80000000", 0x80000000u, true},          // not the decimal 80000000
      {"99999999999999999999999", kMost, false},  // past 64 bits: the largest
      {"0xFFFFFFFFFFFFFFFFFF", kMost, true},
      {"", std::nullopt, false},
      {"0x", std::nullopt, false},    // no digits
      {"0x1G", std::nullopt, false},  // not a hexadecimal digit
      {"1a", std::nullopt, false},    // hexadecimal digits need the prefix
      {"x1A", std::nullopt, false},
      {"-5", std::nullopt, false},  // no sign
      {"+5", std::nullopt, false},
      {" 5", std::nullopt, false},  // no blanks
      {"5 ", std::nullopt, false},
      {"1.5", std::nullopt, false},  // no point
      {"1e3", std::nullopt, false},  // no exponent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<WindowIdText> id = ReadWindowId(c.text);
    ASSERT_EQ(id.has_value(), c.value.has_value());
    if (!id) continue;
    EXPECT_EQ(id->value, *c.value);
    EXPECT_EQ(id->hexadecimal, c.hexadecimal);
  }
}

}  // namespace
}  // namespace vx::platform

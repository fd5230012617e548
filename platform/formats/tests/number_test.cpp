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

}  // namespace
}  // namespace vx::platform

/*
 * Checks the conversions between numbers and their text, and the rounding helpers used with them,
 * against tables of inputs and exact results. Text comes in by two routes: ParseNumber takes the
 * number that begins a text and falls back to 0, while ReadTypedNumber gives no value unless the
 * whole text is a number. Numbers go out as signed text, with a blank where a minus would stand,
 * or as plain text. Results are compared exactly, doubles and floats included, so a difference in
 * the last bit fails. The tests share no state and can run in any order.
 */
#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tq {
namespace {

struct ParseCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* text;
  double value;
};

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsTheNumberBeginningTheText) {
  const auto& c = GetParam();
  const double got = ParseNumber(c.text);
  EXPECT_EQ(got, c.value) << "text \"" << c.text << "\"";
  // Minus zero equals zero in the comparison above, so "-0" would pass there with the wrong sign.
  // Only the sign bit shows the difference.
  EXPECT_FALSE(std::signbit(got) && got == 0) << "minus zero for \"" << c.text << "\"";
}

// An exponent counts only when it has digits: "1e" gives 1 and "3e-x" gives 3. Values too large
// stop at DBL_MAX instead of becoming infinite. The exponent alone must not decide that: "0e99999"
// is still 0, while "0.0000001e400" is 1e393 and overflows in spite of its small leading part.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseNumberTest,
    ::testing::Values(
        ParseCase{"Whole", "73", 73}, ParseCase{"LeadingZeros", "007", 7},
        ParseCase{"TrailingLetters", "2x", 2}, ParseCase{"NoNumber", "abc", 0},
        ParseCase{"Empty", "", 0}, ParseCase{"BlanksOnly", "   ", 0},
        ParseCase{"LeadingBlankMinus", " -3", -3}, ParseCase{"TabBefore", "\t5", 5},
        ParseCase{"PointFirst", ".5", 0.5}, ParseCase{"MinusPointFirst", "-.25", -0.25},
        ParseCase{"PointLast", "5.", 5}, ParseCase{"Fraction", "-1748.15", -1748.15},
        ParseCase{"Plus", "+4", 4}, ParseCase{"LonePoint", ".", 0}, ParseCase{"LoneMinus", "-", 0},
        ParseCase{"MinusZero", "-0", 0}, ParseCase{"SecondPointStops", "1.2.3", 1.2},
        ParseCase{"BlankInsideStops", "1 2", 1}, ParseCase{"CommaStops", "2,5", 2},
        ParseCase{"Exponent", "1e3", 1000}, ParseCase{"ExponentUpper", "2.5E-1", 0.25},
        ParseCase{"ExponentSign", "1e+2", 100}, ParseCase{"ExponentWithoutDigits", "1e", 1},
        ParseCase{"ExponentSignWithoutDigits", "3e-x", 3}, ParseCase{"Overflow", "1e400", DBL_MAX},
        ParseCase{"NegativeOverflow", "-9e99999", -DBL_MAX},
        ParseCase{"HugeExponentDigits", "1e99999999999999999999999", DBL_MAX},
        ParseCase{"Underflow", "1e-400", 0}, ParseCase{"ZeroHugeExponent", "0e99999", 0},
        ParseCase{"LongFractionOverflow", "0.0000001e400", DBL_MAX}, ParseCase{"Hex", "&H10", 0},
        ParseCase{"Infinity", "inf", 0}, ParseCase{"NaN", "nan", 0},
        ParseCase{"MinusBlank", "- 3", 0}, ParseCase{"AnswerText", "4.59", 4.59}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks around the number are allowed, so " 02 " gives 2, but nothing else may be left over: "2x"
// is 2 to ParseNumber and no number here. The 0 read from "0" is a value, distinct from the
// missing value for an empty text.
TEST(ReadTypedNumber, TakesOnlyAWholeNumber) {
  EXPECT_EQ(ReadTypedNumber("2"), 2.0);
  EXPECT_EQ(ReadTypedNumber(" 02 "), 2.0);
  EXPECT_EQ(ReadTypedNumber("-1.5e1"), -15.0);
  EXPECT_EQ(ReadTypedNumber("0"), 0.0);
  EXPECT_FALSE(ReadTypedNumber(""));
  EXPECT_FALSE(ReadTypedNumber("   "));
  EXPECT_FALSE(ReadTypedNumber("2x"));
  EXPECT_FALSE(ReadTypedNumber("abc"));
  EXPECT_FALSE(ReadTypedNumber("1 2"));
  EXPECT_FALSE(ReadTypedNumber("."));
}

struct TextCase {
  const char* name;
  double value;
  // Has a blank in place of the minus sign and drops the zero before the point: 0.5 is " .5" here
  // and "0.5" as plain text. Minus zero takes the blank too.
  const char* signedText;
  const char* plainText;
};

class NumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, WritesSignedAndPlainTexts) {
  const auto& c = GetParam();
  EXPECT_EQ(SignedNumberText(c.value), c.signedText);
  EXPECT_EQ(PlainNumberText(c.value), c.plainText);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NumberTextTest,
    ::testing::Values(
        TextCase{"Zero", 0.0, " 0", "0"}, TextCase{"MinusZero", -0.0, " 0", "0"},
        TextCase{"Whole", 7, " 7", "7"}, TextCase{"Negative", -3, "-3", "-3"},
        TextCase{"Half", 0.5, " .5", "0.5"}, TextCase{"NegativeQuarter", -0.25, "-.25", "-0.25"},
        TextCase{"TwoAndHalf", 2.5, " 2.5", "2.5"},
        TextCase{"FractionalOperand", 3.16227766016838 + 14, " 17.1622776601684",
                 "17.1622776601684"},
        TextCase{"Tenth", 0.1, " .1", "0.1"}, TextCase{"CutTime", 83.4, " 83.4", "83.4"},
        TextCase{"Percent", 80, " 80", "80"}, TextCase{"Hundredth", 0.01, " .01", "0.01"},
        TextCase{"FifteenDigits", 123456789012345.0, " 123456789012345", "123456789012345"},
        TextCase{"SixteenDigits", 1234567890123456.0, " 1.23456789012346E+15",
                 "1.23456789012346E+15"},
        TextCase{"PowerOfTen", 1e15, " 1E+15", "1E+15"},
        TextCase{"SmallFixed", 0.0001, " .0001", "0.0001"},
        TextCase{"SmallExponent", 0.00001, " 1E-05", "1E-05"},
        TextCase{"SmallNegativeExponent", -1.5e-7, "-1.5E-07", "-1.5E-07"},
        TextCase{"LargeExponent", 1e300, " 1E+300", "1E+300"},
        TextCase{"RoundsUpToNextPower", 999999999999999.9, " 1E+15", "1E+15"},
        TextCase{"Largest", DBL_MAX, " 1.79769313486232E+308", "1.79769313486232E+308"},
        TextCase{"Infinity", std::numeric_limits<double>::infinity(), " Inf", "Inf"},
        TextCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), "-Inf", "-Inf"},
        TextCase{"NaN", std::numeric_limits<double>::quiet_NaN(), " NaN", "NaN"}),
    [](const auto& info) { return std::string(info.param.name); });

// A float must not be widened and written as a double: -1748.1500244140625 would then show as
// -1748.15002441406. With seven digits the noise past the float's precision is rounded away. The
// limit also moves the change to exponent form: 1234567 has seven digits and stays fixed, 99980000
// has eight and does not.
TEST(SignedNumberText, FloatsKeepSevenDigits) {
  EXPECT_EQ(SignedNumberText(-1748.1500244140625f), "-1748.15");
  EXPECT_EQ(SignedNumberText(73.0f), " 73");
  EXPECT_EQ(SignedNumberText(static_cast<float>(100.0f + 8.77f)), " 108.77");
  EXPECT_EQ(SignedNumberText(4.59f), " 4.59");
  EXPECT_EQ(SignedNumberText(99980000.0f), " 9.998E+07");
  EXPECT_EQ(SignedNumberText(1234567.0f), " 1234567");
  EXPECT_EQ(SignedNumberText(0.5f), " .5");
  EXPECT_EQ(SignedNumberText(83.4f), " 83.4");
  EXPECT_EQ(SignedNumberText(std::numeric_limits<float>::infinity()), " Inf");
}

TEST(SignedNumberText, SixteenBitIntegers) {
  EXPECT_EQ(SignedNumberText(int16_t{8}), " 8");
  EXPECT_EQ(SignedNumberText(int16_t{0}), " 0");
  // The lowest value is the one to watch: its magnitude, 32768, does not fit in sixteen bits, so
  // the sign cannot be removed by negating within that type.
  EXPECT_EQ(SignedNumberText(int16_t{-32768}), "-32768");
  EXPECT_EQ(PlainNumberText(int16_t{-12}), "-12");
  EXPECT_EQ(PlainNumberText(int16_t{155}), "155");
}

// The text is read as a number and then written afresh, so "02" comes back as " 2". A text that is
// no number gives no value, which keeps it apart from the " 0" of a typed zero.
TEST(SignedNumberText, TextReadAsATypedNumber) {
  EXPECT_EQ(SignedNumberText(std::string_view("2")), " 2");
  EXPECT_EQ(SignedNumberText(std::string_view("02")), " 2");
  EXPECT_EQ(SignedNumberText(std::string_view("0")), " 0");
  EXPECT_EQ(SignedNumberText(std::string_view("-1")), "-1");
  EXPECT_FALSE(SignedNumberText(std::string_view("")));
  EXPECT_FALSE(SignedNumberText(std::string_view("two")));
}

// Each row is one that a wrong floor fails, and says how.
TEST(FloorOf, GreatestWholeNotAbove) {
  const struct {
    double value;
    double floor;
    const char* wrong;
  } cases[] = {
      {4.75, 4.0, "rounding gives 5"},
      {-0.75, -1.0, "cutting toward zero gives 0"},
      {3.0e9 + 0.5, 3.0e9, "a 32-bit integer cannot hold it"},
      // The double arithmetic decides a cut: 23 / 5 * 100 is 459.99999999999994.
      {23.0 / 5.0 * 100.0, 459.0, "working in decimals gives 460"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloorOf(c.value), c.floor) << c.value << ": " << c.wrong;
  // A float stays a float: without its own overload a float would take the double one.
  static_assert(std::is_same_v<decltype(FloorOf(834.7f)), float>);
  EXPECT_EQ(FloorOf(834.7f), 834.0f);
}

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, where rounding halves up
// would give 3 and 4. The range applies to the rounded value: -2147483648.5 is below the 32-bit
// range, yet its even neighbour is -2147483648, which fits.
TEST(RoundToLong, HalvesToEven) {
  const struct {
    double value;
    int32_t rounded;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {102.5, 102},
               {103.5, 104},
               {-2.5, -2},
               {-3.5, -4},
               {2.4999, 2},
               {2.5001, 3},
               {-0.4, 0},
               {100, 100},
               {2147483647.0, 2147483647},
               {-2147483648.5, -2147483648}};
  for (const auto& c : cases) EXPECT_EQ(RoundToLong(c.value), c.rounded) << c.value;
  // The even neighbour here is 2147483648, one above the largest 32-bit value, so there is no
  // result. NaN and infinity give none either.
  EXPECT_FALSE(RoundToLong(2147483647.5));
  EXPECT_FALSE(RoundToLong(-2147483649.0));
  EXPECT_FALSE(RoundToLong(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(RoundToLong(std::numeric_limits<double>::infinity()));
}

TEST(SignOf, ThreeValues) {
  EXPECT_EQ(SignOf(0.5 - 0.5), 0);
  EXPECT_EQ(SignOf(0.25 - 0.5), -1);
  EXPECT_EQ(SignOf(0.75 - 0.5), 1);
  // NaN is neither above nor below zero, and so counts as 0.
  EXPECT_EQ(SignOf(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(RoundToFloat, RoundsAndOverflowsToInfinity) {
  // Floats of this size are 8 apart, so 99980001 falls back to 99980000.
  EXPECT_EQ(RoundToFloat(99980001.0), 99980000.0f);
  EXPECT_EQ(RoundToFloat(-1760.0 + 11.85), -1748.1500244140625f);
  EXPECT_EQ(RoundToFloat(static_cast<double>(FLT_MAX)), FLT_MAX);
  // Just below the halfway point to 2^128 still rounds to the largest float.
  EXPECT_EQ(RoundToFloat(std::nextafter(340282356779733661637539395458142568448.0, 0.0)), FLT_MAX);
  // This is exactly halfway between FLT_MAX and 2^128. A tie goes to the even side, and the last
  // bit of FLT_MAX is odd, so the result is infinity.
  EXPECT_EQ(RoundToFloat(340282356779733661637539395458142568448.0),
            std::numeric_limits<float>::infinity());
  EXPECT_EQ(RoundToFloat(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(RoundToFloat(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(RoundToFloat(std::nan(""))));
}

}  // namespace
}  // namespace tq

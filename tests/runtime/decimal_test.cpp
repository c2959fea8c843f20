/*
 * Runs an exact decimal number type through tables of texts. Operands are mostly read from text
 * and results are compared as text or with ==, so a double's rounding can't hide a wrong digit.
 * Reading comes first because the later tests build nearly all their operands with it; equality,
 * arithmetic and the cut quotient follow. ParseNumber gives a second opinion on where reading
 * stops.
 */
#include "runtime/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/numbers.h"

namespace tq {
namespace {

struct ReadCase {
  const char* text;
  const char* plain;    // PlainText of what is read
  // A space stands where the minus would, and the zero before the point is left out: 0.5 gives "
  // .5" and -0.25 gives "-.25". Zero carries no sign, so "-0" gives " 0".
  const char* signed_;  // SignedText
};

// Reading skips leading blanks, takes the number at the start and ignores what follows: "1.2.3"
// gives 1.2 and "2,5" gives 2. An exponent without digits is dropped, so "3e-x" gives 3. Text that
// starts with no number, "- 3" among them, reads as 0 and is no error.
TEST(Decimal, ReadsWhereParseNumberReadsAndWritesEveryDigit) {
  const ReadCase cases[] = {
      {"73", "73", " 73"},
      {"007", "7", " 7"},
      {"4.60", "4.6", " 4.6"},
      {"  -1748.150 apples", "-1748.15", "-1748.15"},
      {"\t+5", "5", " 5"},
      {".5", "0.5", " .5"},
      {"-.25", "-0.25", "-.25"},
      {"5.", "5", " 5"},
      {"1.2.3", "1.2", " 1.2"},
      {"2,5", "2", " 2"},
      {"1 2", "1", " 1"},
      {"1e3", "1000", " 1000"},
      {"2.5E-1", "0.25", " .25"},
      {"1E-05", "0.00001", " .00001"},
      {"5.5E+19", "55000000000000000000", " 55000000000000000000"},
      {"1e", "1", " 1"},
      {"3e-x", "3", " 3"},
      {"-0", "0", " 0"},
      {"0.000e5", "0", " 0"},
      {"", "0", " 0"},
      {"abc", "0", " 0"},
      {".", "0", " 0"},
      {"- 3", "0", " 0"},
      {"inf", "0", " 0"},
      {"1200", "1200", " 1200"},
      {"-100.5e2", "-10050", "-10050"},
  };
  for (const auto& c : cases) {
    const Decimal value = Decimal::Read(c.text);
    EXPECT_EQ(value.PlainText(), c.plain) << '"' << c.text << '"';
    EXPECT_EQ(value.SignedText(), c.signed_) << '"' << c.text << '"';
    // The same number as ParseNumber's, as near as a double holds it.
    EXPECT_EQ(ParseNumber(value.PlainText()), ParseNumber(c.text)) << '"' << c.text << '"';
  }
}

TEST(Decimal, EqualExactlyWhenTheValuesAreEqualWhateverTheirSize) {
  // 400 digits lie beyond a double's range of about 1.8e308, so a comparison through doubles would
  // see two infinities and miss a changed last digit.
  const std::string many(400, '7');
  const struct {
    std::string x, y;
    bool equal;
  } cases[] = {
      {"4.6", "4.60000", true},
      {"4.6", "46e-1", true},
      {"4.6", "4.6000000000000000000000000000001", false},
      {"1e-999999999", "0.1e-999999998", true},
      {"1e-999999999", "1e-999999998", false},
      {"1e99999999999", "1e99999999999", true},  // held at about 10^10, not written out
      {many, many + ".0", true},
      {many, many.substr(0, 399) + "8", false},
      {"0", "-0.000", true},
      {"-3", "3", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::Read(c.x) == Decimal::Read(c.y), c.equal) << c.x << " = " << c.y;
}

// The 1E+57 row makes 10^114 + 1, whose last digit a double, good for about 17 digits, would lose.
TEST(Decimal, SumsDifferencesAndProductsAreExact) {
  const auto read = [](const char* text) { return Decimal::Read(text); };
  const struct {
    Decimal got;
    const char* want;
  } cases[] = {
      {read("100") + read("8.77"), "108.77"},
      {read("0.1") + read("0.2"), "0.3"},
      {read("-1760") + read("11.85"), "-1748.15"},
      {read("11.85") - read("11.85"), "0"},
      {read("0.5") - read("2"), "-1.5"},
      {read("9999") * read("9999"), "99980001"},
      {read("25") * read("4"), "100"},
      {read("-0.01") * read("0.01"), "-0.0001"},
      {read("1E+57") * read("1E+57") + read("1"),
       "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000001"},
      {Decimal(-42) + Decimal(0), "-42"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.PlainText(), c.want);
}

// The cut goes down, not toward zero: -83/7 is -11.857..., and to 0 places it gives -12. Division
// by zero gives 0.
TEST(Decimal, QuotientIsCutNeverRounded) {
  const struct {
    const char* dividend;
    const char* divisor;
    // Decimals kept; a negative count cuts digits left of the point. 83/7 is 11.857..., so 2 gives
    // 11.85, -1 gives 10 and -2 gives 0.
    int64_t places;
    const char* want;
  } cases[] = {
      {"83", "7", 2, "11.85"},  {"83", "7", 0, "11"},          {"83", "7", -1, "10"},
      {"83", "7", -2, "0"},     {"23", "5", 2, "4.6"},         {"1", "3", 4, "0.3333"},
      {"57", "100", 2, "0.57"}, {"5", "10", 0, "0"},           {"-83", "7", 0, "-12"},
      {"1.5", "0.5", 0, "3"},   {"1E-05", "3", 6, "0.000003"}, {"83", "0", 2, "0"},
      {"1", "8", 500, "0.125"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::CutQuotient(Decimal::Read(c.dividend), Decimal::Read(c.divisor), c.places)
                  .PlainText(),
              c.want)
        << c.dividend << "/" << c.divisor << " to " << c.places;
}

}  // namespace
}  // namespace tq

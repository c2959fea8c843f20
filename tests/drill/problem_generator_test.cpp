/*
 * Plays chosen random draws into the problem generator and compares the text, the exact answer and
 * the last term with fixed expectations. Each run goes one way: settings and clock into the
 * harness, SetUpDrill to turn them into bounds and a spin count, then BuildProblem to use up the
 * queued draws and leave its results in the form. The order matters, because SetUpDrill reads the
 * form and the clock when it is called, and the number of draws queued has to agree with the spin
 * count. Two further tests check the bounds and the rounding of places without building a problem.
 */
#include "drill/problem_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/drill/problem_draws.h"

namespace tq {
namespace {

using test::Harness;
using test::ProblemSetup;

// One row of the table. The setup lists digits, pairs, places, the minus box and the division box,
// then one group of draws per pair. A group holds a sign draw if the minus box is 1, an operator
// draw if the division box is 1, then the draws for a and b, so its length changes with the boxes:
// four with both ticked, two with neither.
struct ProblemCase {
  const char* name;
  ProblemSetup setup;
  const char* text;
  std::string value;     // CorrectAnswer, every digit
  std::string lastTerm;  // TermValue
  int seconds = 0;       // of the clock: seconds + 23 spins
};

// 83/7 cut to 400 places: "11." and the period 857142 over and over.
std::string EightyThreeSevenths(size_t places) {
  // The three characters of "11." come before the period, so the index into it is the size less 3,
  // modulo 6: at size 3 it gives '8', at size 9 '8' again.
  std::string text = "11.";
  while (text.size() < 3 + places) text += "857142"[(text.size() - 3) % 6];
  return text;
}

// The expected operands fit floor(draw * (upper - lower)) + lower, and a divisor fits floor(draw *
// upper) + 1. With two digits the bounds are 10 and 100: .8125 gives floor(73.125) + 10 = 83, and
// .0625 gives floor(6.25) + 1 = 7. A sign draw below .5 is a minus, an operator draw below .5 a
// quotient. Each quotient is cut before it is added, so -1760 + 11.85 makes -1748.15. New rows
// should use draws well inside a step, as float rounding could tip one on its edge.
const ProblemCase kProblemCases[] = {
    {"ThreeProducts",
     {"1", "3", "", 0, 0, {{.5f, .25f}, {.75f, .875f}, {.125f, 0}}},
     "5*3+ 7*8+ 2*1=",
     "73",
     "2"},
    {"MinusAndQuotient",
     {"2", "2", "2", 1, 1, {{.25f, .75f, .5f, .25f}, {.875f, .125f, .8125f, .0625f}}},
     "- 55*32+ 83/7=",
     "-1748.15",
     "11.85"},
    {"ManySpinsAtSecond59", {"1", "1", "", 0, 0, {{.5f, .25f}}}, "5*3=", "15", "15", 59},
    {"SignDrawOfHalfCountsAsPlus",
     {"1", "2", "", 1, 0, {{.5f, .5f, .25f}, {.5f, .75f, .875f}}},
     "5*3+ 7*8=",
     "71",
     "56"},
    {"MinusFirstAndLater",
     {"1", "2", "", 1, 0, {{.25f, .5f, .25f}, {0, .75f, .875f}}},
     "- 5*3- 7*8=",
     "-71",
     "56"},
    // An operator draw of 0.5 makes a product whose b follows the divisor rule (1 to 10^d).
    {"OperatorDrawOfHalfIsProductWithDivisorB",
     {"1", "1", "", 0, 1, {{.5f, .5f, .95f}}},
     "5*10=",
     "50",
     "50"},
    {"GreyedBoxesDrawNothing", {"1", "1", "", 2, 2, {{.5f, .25f}}}, "5*3=", "15", "15"},
    {"FractionalPairsGiveWholePart",
     {"1", "2.5", "", 0, 0, {{.5f, .25f}, {0, 0}}},
     "5*3+ 1*1=",
     "16",
     "1"},
    {"NoPairs", {"1", "0", "", 0, 0, {}}, "=", "0", "0"},
    {"NegativePairs", {"1", "-1", "", 0, 0, {}}, "=", "0", "0"},
    {"PairsBelowOne", {"1", ".5", "", 1, 1, {}}, "=", "0", "0"},
    // The operands are the decimals their texts show.
    {"ZeroDigits",
     {"0", "2", "", 0, 1, {{.75f, .5f, .5f}, {.25f, .9f, .9f}}},
     ".1*.1+ .1/1=",
     "0.01",
     "0"},
    {"FractionalDigits",
     {"1.5", "1", "", 0, 0, {{.5f, 0}}},
     "17.1622776601684*3.16227766016838=",
     "54.271887242357387470363155192",
     "54.271887242357387470363155192"},
    {"NegativeDigits",
     {"-1", "2", "", 0, 1, {{.75f, .5f, .5f}, {.25f, .9f, .9f}}},
     ".01*.01+ .01/1=",
     "0.0001",
     "0"},
    {"QuotientCutToTwoPlaces",
     {"2", "1", "2", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "11.85",
     "11.85"},
    {"QuotientCutToNoPlaces",
     {"2", "1", "0", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "11",
     "11"},
    {"QuotientWithEmptyPlaces",
     {"2", "1", "", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "11",
     "11"},
    {"QuotientCutToTens", {"2", "1", "-1", 0, 1, {{.125f, .8125f, .0625f}}}, "83/7=", "10", "10"},
    // Fractional places are rounded down: 1.5 cuts to 1 place, -0.5 to tens.
    {"QuotientCutToFractionalPlaces",
     {"2", "1", "1.5", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "11.8",
     "11.8"},
    {"QuotientCutToNegativeFractionalPlaces",
     {"2", "1", "-0.5", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "10",
     "10"},
    // 23 / 5 * 100 is 459.99999999999994 in double; exactly it is 460.
    {"ExactCut", {"2", "1", "2", 0, 1, {{.125f, .145f, .045f}}}, "23/5=", "4.6", "4.6"},
    // A divisor may have one digit more than d.
    {"DivisorOfThreeDigits",
     {"2", "1", "2", 0, 1, {{.125f, .525f, .995f}}},
     "57/100=",
     "0.57",
     "0.57"},
    {"ProductAbove2To24",
     {"4", "1", "", 0, 0, {{.99995f, .99995f}}},
     "9999*9999=",
     "99980001",
     "99980001"},
    {"SumOfAProductAndACutQuotient",
     {"2", "2", "2", 0, 1, {{.75f, 0, 0}, {.125f, .77f, .085f}}},
     "10*10+ 79/9=",
     "108.77",
     "8.77"},
    // Beyond every float and every double's digits, exact all the same.
    {"ProductOfOperandsInExponentForm",
     {"20", "1", "", 0, 0, {{.5f, .5f}}},
     "5.5E+19*5.5E+19=",
     "3025" + std::string(36, '0'),
     "3025" + std::string(36, '0')},
    {"QuotientCutTo400Places",
     {"2", "1", "400", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     EightyThreeSevenths(400),
     EightyThreeSevenths(400)},
    // The places are held at 500 either way.
    {"QuotientWithPlacesBeyondTheMost",
     {"2", "1", "1e9", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     EightyThreeSevenths(500),
     EightyThreeSevenths(500)},
    {"QuotientWithPlacesFarBelowTheLeast",
     {"2", "1", "-1e300", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     "0",
     "0"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProblemCase; a failure then prints the case's name instead of the struct's bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class ProblemTable : public testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemTable, BuildsTextValueAndTakesEveryDrawInOrder) {
  const ProblemCase& c = GetParam();
  Harness h;
  test::ApplySettings(h, c.setup);
  test::SetClockSeconds(h, c.seconds);
  const DrillSetUp drill = SetUpDrill(h.form, h.clock);
  // The same sum the clock should give, 23 plus the seconds, is worked out here apart from
  // drill.spinCount, so a wrong spin count shows up as draws left over or missing.
  test::QueueProblemDraws(h, c.setup, c.seconds + 23);
  const size_t queued = h.random.draws.size();
  // Values no case expects, so that a problem without pairs must still overwrite both: its text
  // becomes "=" and its answer 0.
  h.form.ExpressionText = "old";
  h.form.CorrectAnswer = Decimal(99);
  BuildProblem(h.form, h.random, drill);
  EXPECT_EQ(h.form.ExpressionText, c.text);
  EXPECT_EQ(h.form.CorrectAnswer.PlainText(), c.value);
  // Without pairs there is no last term to compare, so the lastTerm of those rows is not looked
  // at.
  if (!c.setup.lastSpins.empty()) {
    EXPECT_EQ(h.form.TermValue.PlainText(), c.lastTerm);
  }
  EXPECT_EQ(static_cast<size_t>(h.random.taken), queued) << "every queued draw is taken";
  EXPECT_TRUE(h.random.draws.empty());
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Drill, ProblemTable, testing::ValuesIn(kProblemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both problems' draws are queued in advance and one DrillSetUp serves both calls. The second
// answer must be 56 alone; a value carried over from the first would make it 15 + 56 = 71.
TEST(ProblemGenerator, NextProblemContinuesTheSequenceAndResetsTheValue) {
  Harness h;
  const ProblemSetup first{"1", "1", "", 0, 0, {{.5f, .25f}}};
  const ProblemSetup second{"1", "1", "", 0, 0, {{.75f, .875f}}};
  test::ApplySettings(h, first);
  test::SetClockSeconds(h, 0);
  const DrillSetUp drill = SetUpDrill(h.form, h.clock);
  test::QueueProblemDraws(h, first, 23);
  test::QueueProblemDraws(h, second, 23);
  BuildProblem(h.form, h.random, drill);
  EXPECT_EQ(h.form.ExpressionText, "5*3=");
  BuildProblem(h.form, h.random, drill);
  EXPECT_EQ(h.form.ExpressionText, "7*8=");
  EXPECT_EQ(h.form.CorrectAnswer.PlainText(), "56");
}

struct SetUpCase {
  const char* digits;
  int64_t clockMs;
  double d, spins, upper, lower;
};

TEST(ProblemGenerator, DrillSetUpFromDigitsAndClockSeconds) {
  const double inf = std::numeric_limits<double>::infinity();
  // The bounds are 10^d and 10^(d-1), and the spins are 23 plus the seconds within the minute,
  // with milliseconds dropped: 12:00:59.999 gives 82. At 400 digits both powers overflow a double
  // to infinity; at -400 both underflow to 0.
  const SetUpCase cases[] = {
      {"2", 10LL * 3600 * 1000, 2, 23, 100, 10},
      {"1.5", (12LL * 3600 + 59) * 1000 + 999, 1.5, 82, std::pow(10.0, 1.5), std::pow(10.0, .5)},
      {"", 7 * 1000, 0, 30, 1, .1},
      {"-1", 23LL * 3600 * 1000 + 41 * 1000, -1, 64, .1, .01},
      {"400", 0, 400, 23, inf, inf},
      {"-400", 0, -400, 23, 0, 0},
  };
  for (const auto& c : cases) {
    Harness h;
    h.form.PupilTypes(ControlId::Text5, c.digits);
    h.clock.ms = c.clockMs;
    const DrillSetUp drill = SetUpDrill(h.form, h.clock);
    EXPECT_EQ(drill.digits, c.d) << c.digits;
    EXPECT_EQ(drill.spinCount, c.spins) << c.digits;
    EXPECT_EQ(drill.upperBound, c.upper) << c.digits;
    EXPECT_EQ(drill.lowerBound, c.lower) << c.digits;
    // Setting up takes no draw, so the first one queued belongs to the first problem.
    EXPECT_EQ(h.random.taken, 0);
  }
}

// The pair -0.5 to -1 tells rounding down from dropping the fraction, and 499.9 to 499 tells it
// from rounding to nearest. The limit of 500 has to act before the conversion to an integer, since
// converting 1e300 to int64_t is undefined in C++.
TEST(ProblemGenerator, PlacesAreWholeRoundedDownAndHeldWithinTheMost) {
  const struct {
    double places;
    int64_t cut;
  } cases[] = {
      {2, 2},       {0, 0},     {2.5, 2},     {-0.5, -1},   {-1, -1},
      {499.9, 499}, {500, 500}, {1e300, 500}, {-500, -500}, {-1e300, -500},
  };
  for (const auto& c : cases) EXPECT_EQ(CutPlaces(c.places), c.cut) << c.places;
}

}  // namespace
}  // namespace tq

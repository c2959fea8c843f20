#include "drill/problem_generator.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "form/practice_settings.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

// A drawn choice of -1, 0 or 1: a draw of exactly 0.5 gives 0.
int16_t DrawChoice(RandomSource& random) {
  return SignOf(static_cast<double>(random.NextRandom()) - 0.5);
}

// An operand as the problem shows it: the signed text without its sign position (operands are
// never negative, so the character dropped is the blank).
std::string OperandText(double value) { return SignedNumberText(value).substr(1); }

}  // namespace

DrillSetUp SetUpDrill(const Form& form, Clock& clock) {
  DrillSetUp drill;
  drill.digits = PracticeSettings(form).Digits();
  // The seconds of the clock, "00" to "59", make every drill start at another place of the
  // random sequence.
  drill.spinCount = ParseNumber(TimeTextOf(clock.MillisecondsSinceMidnight()).substr(6, 2)) + 23;
  // std::pow keeps extreme digit counts defined: infinity above the double range, 0 below it.
  drill.upperBound = std::pow(10.0, drill.digits);
  drill.lowerBound = std::pow(10.0, drill.digits - 1);
  return drill;
}

int64_t CutPlaces(double places) {
  if (places >= static_cast<double>(kMostPlaces)) return kMostPlaces;
  if (places <= static_cast<double>(-kMostPlaces)) return -kMostPlaces;
  return static_cast<int64_t>(std::floor(places));
}

void BuildProblem(Form& form, RandomSource& random, const DrillSetUp& drill) {
  form.ExpressionText.clear();
  form.CorrectAnswer = Decimal();
  const PracticeSettings settings(form);
  const double pairs = settings.Pairs();
  // A fractional count gives its whole part in terms; below 1 there is no term.
  for (double j = 1; j <= pairs; ++j) {
    int16_t s = 1, o = 1;
    double a = 0, b = 0;
    // Only the last spin makes the term; the earlier ones advance the random sequence.
    for (double k = 1; k <= drill.spinCount; ++k) {
      s = settings.MinusAllowed() ? DrawChoice(random) : 1;
      o = settings.DivisionAllowed() ? DrawChoice(random) : 1;
      const double span = drill.upperBound - drill.lowerBound;
      a = drill.lowerBound + FloorOf(span * static_cast<double>(random.NextRandom()));
      const double r = random.NextRandom();
      // A divisor runs from 1 to 10^d; an operand of a product has exactly d digits. An
      // operator draw of exactly 0.5 makes a product with a divisor-ruled b.
      b = o == 1 ? drill.lowerBound + FloorOf(span * r) : FloorOf(drill.upperBound * r) + 1;
    }
    std::string signText;
    if (s < 0) {
      signText = kMinusText;
    } else if (j > 1) {
      signText = kPlusText;
    }
    // The operands as the problem shows them, and their exact values: the decimals those texts
    // write (15 significant digits, or an exponent form, for a fractional or large d).
    const std::string aText = OperandText(a);
    const std::string bText = OperandText(b);
    const Decimal exactA = Decimal::Read(aText);
    const Decimal exactB = Decimal::Read(bText);
    if (o >= 0) {
      form.TermValue = exactA * exactB;
    } else {
      form.TermValue = Decimal::CutQuotient(exactA, exactB, CutPlaces(settings.Places()));
    }
    if (s >= 0) {
      form.CorrectAnswer = form.CorrectAnswer + form.TermValue;
    } else {
      form.CorrectAnswer = form.CorrectAnswer - form.TermValue;
    }
    form.ExpressionText += signText + aText + (o >= 0 ? kTimesText : kDivideText) + bText;
  }
  form.ExpressionText += kEqualsText;
}

}  // namespace tq

#include "drill/problem_generator.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "form/practice_settings.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

// A drawn choice of -1, 0 or 1: a draw of exactly 0.5 gives 0.
int16_t DrawChoice(Services& services) {
  return SignOf(static_cast<double>(services.NextRandom()) - 0.5);
}

// An operand as the problem shows it: the signed text without its sign position (operands are
// never negative, so the character dropped is the blank).
std::string OperandText(double value) { return SignedNumberText(value).substr(1); }

}  // namespace

DrillSetUp SetUpDrill(Context& context) {
  DrillSetUp drill;
  drill.digits = PracticeSettings(context.form).Digits();
  // The seconds of the clock, "00" to "59", make every drill start at another place of the
  // random sequence.
  drill.spinCount = ParseNumber(context.services.TimeText().substr(6, 2)) + 23;
  // std::pow keeps extreme digit counts defined: infinity above the double range, 0 below it.
  drill.upperBound = std::pow(10.0, drill.digits);
  drill.lowerBound = std::pow(10.0, drill.digits - 1);
  return drill;
}

double CutQuotient(double a, double b, double places) {
  const double quotient = a / b;
  const double scale = std::pow(10.0, places);
  // Cutting to more places than a double holds changes nothing, so when 10^P or the scaled
  // quotient leaves the double range the quotient stands as it is (instead of inf / inf).
  // When 10^P underflows to 0 the places are far above any operand: the cut leaves 0 (instead
  // of 0 / 0).
  if (scale == 0) return 0;
  const double scaled = quotient * scale;
  if (!std::isfinite(scale) || !std::isfinite(scaled)) return quotient;
  return FloorOf(scaled) / scale;
}

void BuildProblem(Context& context, const DrillSetUp& drill) {
  Form& form = context.form;
  Services& services = context.services;
  form.ExpressionText.clear();
  form.CorrectAnswer = 0;
  const PracticeSettings settings(form);
  const double pairs = settings.Pairs();
  // A fractional count gives its whole part in terms; below 1 there is no term.
  for (double j = 1; j <= pairs; ++j) {
    int16_t s = 1, o = 1;
    double a = 0, b = 0;
    // Only the last spin makes the term; the earlier ones advance the random sequence.
    for (double k = 1; k <= drill.spinCount; ++k) {
      s = settings.MinusAllowed() ? DrawChoice(services) : 1;
      o = settings.DivisionAllowed() ? DrawChoice(services) : 1;
      const double span = drill.upperBound - drill.lowerBound;
      a = drill.lowerBound + FloorOf(span * static_cast<double>(services.NextRandom()));
      const double r = services.NextRandom();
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
    if (o >= 0) {
      // A product beyond the float range becomes an infinity of its sign, explicitly.
      form.TermValue = RoundToFloat(a * b);
    } else {
      form.TermValue = RoundToFloat(CutQuotient(a, b, settings.Places()));
    }
    // Single-precision accumulation, as the value the pupil's answer is judged against.
    if (s >= 0) {
      form.CorrectAnswer = form.CorrectAnswer + form.TermValue;
    } else {
      form.CorrectAnswer = form.CorrectAnswer - form.TermValue;
    }
    form.ExpressionText +=
        signText + OperandText(a) + (o >= 0 ? kTimesText : kDivideText) + OperandText(b);
  }
  form.ExpressionText += kEqualsText;
}

}  // namespace tq

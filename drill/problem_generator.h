#pragma once
// The problem generator: fixes the drill-wide values (digits, spin count, operand bounds) and
// builds one problem at a time as its text and its 32-bit float value, from the settings in the
// window and the one random sequence. Asking and judging are left to the drill run.

#include "form/context.h"

namespace tq {

// The fixed part of every problem's text.
inline constexpr const char* kPlusText = "+ ";
inline constexpr const char* kMinusText = "- ";
inline constexpr const char* kTimesText = "*";
inline constexpr const char* kDivideText = "/";
inline constexpr const char* kEqualsText = "=";

// The drill-wide values, fixed once at the start of a drill.
struct DrillSetUp {
  double digits = 0;      // per operand, from Text5
  double spinCount = 0;   // draws made for each term, the last one making it
  double upperBound = 0;  // 10^digits
  double lowerBound = 0;  // 10^(digits - 1)
};

// Works out, in this order, the digits, the spin count from the seconds of the clock, and the
// operand bounds.
DrillSetUp SetUpDrill(Context& context);

// Builds one problem into ExpressionText, CorrectAnswer and TermValue, reading the pairs,
// minus, division and places settings as it goes.
void BuildProblem(Context& context, const DrillSetUp& drill);

// A quotient a / b cut (never rounded) to `places` decimal places, in double operations.
double CutQuotient(double a, double b, double places);

}  // namespace tq

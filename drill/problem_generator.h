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

// Sets, in this order, d (returned: digits per operand from Text5), SpinCount from the seconds
// of the clock, UpperBound = 10^d and LowerBound = 10^(d - 1).
double SetUpDrill(Context& context);

// Builds one problem into ExpressionText, CorrectAnswer and TermValue, reading the pairs,
// minus, division and places settings as it goes.
void BuildProblem(Context& context);

// A quotient a / b cut (never rounded) to `places` decimal places, in double operations.
double CutQuotient(double a, double b, double places);

}  // namespace tq

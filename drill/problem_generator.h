#pragma once
// The problem generator: fixes the drill-wide values (digits, spin count, operand bounds) and
// builds one problem at a time as its text and its exact value, from the settings in the window,
// the clock and the one random sequence; it needs nothing else of a handler's context. Asking and
// judging are left to the drill run.

#include <cstdint>

#include "form/form.h"
#include "runtime/services.h"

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
DrillSetUp SetUpDrill(const Form& form, Clock& clock);

// Builds one problem into ExpressionText, CorrectAnswer and TermValue, reading the pairs,
// minus, division and places settings as it goes. The value is the exact value of the problem
// as its text shows it: each operand the decimal its text writes, products exact, each quotient
// cut exactly to the places, the terms summed exactly.
void BuildProblem(Form& form, RandomSource& random, const DrillSetUp& drill);

// The most decimal places a quotient is cut to; the field takes any number.
inline constexpr int64_t kMostPlaces = 500;

// The whole places a quotient is cut to for the places setting: rounded down (2.5 cuts to 2
// places, -0.5 to tens), and held within kMostPlaces either way. Beyond -kMostPlaces nothing
// changes: every quotient the generator makes is below 10^309, so it cuts to 0 from -309 on.
int64_t CutPlaces(double places);

}  // namespace tq

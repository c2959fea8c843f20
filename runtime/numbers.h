#pragma once
// Number conversions the handlers rely on: reading a number that begins a text, the signed
// and plain number texts, floor, rounding and sign. Pure functions on Windows-1251 texts;
// no locale, no iostreams. Every input gives a defined result, none crashes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// The number that begins `text`: leading blanks (space, tab, CR, LF) skipped, then an
// optional "+" or "-", digits with at most one "." as the point, and an optional exponent
// ("e" or "E", an optional sign and at least one digit). Reading stops at the first character
// that does not fit, so "2x" is 2 and "1e" is 1. No digit at all gives 0. A number beyond the
// range of a double reads as the largest double of its sign; one too small for it reads as 0.
// Minus zero reads as 0.
double ParseNumber(std::string_view text);

// The pieces of the number that begins `text`, exactly where ParseNumber reads it: the sign,
// the digits before and after the point (one of them may be empty, not both) and the exponent
// as written (0 when none; held at about 10^10 at most, so a longer exponent reads as that).
// Views into `text`. No value when no number begins the text.
struct NumberParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  long long exponent = 0;
};
std::optional<NumberParts> ScanNumber(std::string_view text);

// A number as a pupil types it into a field: the whole text, blanks allowed before and after,
// must be one number in the form ParseNumber reads. Anything else gives no value.
std::optional<double> ReadTypedNumber(std::string_view text);

// Sign position (a blank, or "-" when negative) and then the value: "." as the point, no 0
// before it (" .5"), no point when whole, at most 15 significant digits for a double and 7 for
// a float. Magnitudes from 1e-4 to below 1e15 (1e7 for a float) are written out; the rest in
// exponent form: " 1.5E+15", " 1E-05" (at least two exponent digits). Not finite: " Inf",
// "-Inf", " NaN".
std::string SignedNumberText(double value);
std::string SignedNumberText(float value);
std::string SignedNumberText(int16_t value);
// The text read by ReadTypedNumber and written as a double; no value when it reads as none.
std::optional<std::string> SignedNumberText(std::string_view typedText);

// The value's text without the sign position: "7", "-3", "0.5", "-0.25", "2.5". A fraction
// below 1 keeps its 0 before the point, as a pupil expects in a field.
std::string PlainNumberText(double value);
std::string PlainNumberText(int16_t value);

// The greatest whole number not above the value (not finite values unchanged).
double FloorOf(double value);
float FloorOf(float value);

// The nearest 32-bit integer, halves to even; no value for a NaN or a result outside the
// 32-bit range.
std::optional<int32_t> RoundToLong(double value);

// -1, 0 or 1; 0 for a NaN.
int16_t SignOf(double value);

// The double rounded to the nearest 32-bit float, as the hardware rounds: a magnitude that
// rounds beyond the largest float becomes an infinity of its sign. Written out so that no
// conversion is left undefined.
float RoundToFloat(double value);

}  // namespace tq

/*
 * Turns text into numbers and numbers back into text, with a few rounding helpers at the end.
 * Reading goes through ScanLiteral, which measures and splits the number at the start of a text,
 * and then ValueOf, which converts it; the public readers differ in what they accept around it.
 * Writing goes through ToDecimal, which rounds to significant digits, and Magnitude, which lays
 * them out, while the callers put the sign in front. No state is kept between calls.
 */
#include "runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tq {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The extent of a number literal at the start of `text` (no blanks before it).
struct Literal {
  size_t length = 0;  // characters taken, 0 when there is no number
  bool negative = false;
  std::string_view body;      // digits, point and exponent, without the sign
  std::string_view whole;     // the digits before the point
  std::string_view fraction;  // the digits after it
  long long exponent = 0;     // as written, 0 when none
  long long magnitude = 0;    // decimal exponent of the leading digit + 1, for out-of-range
  bool allZero = true;
};

// Takes the longest prefix that reads as a number and leaves the rest to the caller. The views
// point into `text`, so they are good only while its characters live.
Literal ScanLiteral(std::string_view text) {
  Literal lit;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    lit.negative = text[i] == '-';
    ++i;
  }
  const size_t bodyStart = i;
  size_t intDigits = 0, fracDigits = 0;
  long long position = 0;  // integer digits from the first one that is not 0
  while (i < text.size() && IsDigit(text[i])) {
    if (text[i] != '0') lit.allZero = false;
    if (!lit.allZero) ++position;
    ++intDigits;
    ++i;
  }
  long long intMagnitude = lit.allZero ? 0 : position;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    long long leadingZeros = 0;
    while (j < text.size() && IsDigit(text[j])) {
      if (lit.allZero) {
        if (text[j] == '0') {
          ++leadingZeros;
        } else {
          lit.allZero = false;
          // Zeros after the point push the leading digit down: ".005" gives -2, as "123" gives 3.
          intMagnitude = -leadingZeros;
        }
      }
      ++fracDigits;
      ++j;
    }
    // A point needs a digit on at least one side: "5." and ".5" are taken whole, a lone "." is no
    // number.
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return Literal{};
  lit.whole = text.substr(bodyStart, intDigits);
  if (fracDigits > 0) lit.fraction = text.substr(bodyStart + intDigits + 1, fracDigits);
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
      expNegative = text[j] == '-';
      ++j;
    }
    // Without a digit after it the "e" is left out of the number, so "2e+" has length 1.
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        // Stops growing before it can overflow, yet further digits are still consumed as part of
        // the literal.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  lit.length = i;
  lit.exponent = exponent;
  lit.body = text.substr(bodyStart, i - bodyStart);
  lit.magnitude = intMagnitude + exponent;
  return lit;
}

double ValueOf(const Literal& lit) {
  // Also covers an empty Literal, whose allZero is true, so text without a number gives 0.
  if (lit.allZero) return 0.0;
  double value = 0.0;
  const char* first = lit.body.data();
  const char* last = first + lit.body.size();
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike; the magnitude tells them apart. "1e400"
    // has 401 and becomes the largest double, "1e-400" has -399 and becomes 0.
    value = lit.magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    value = 0.0;
  }
  // Keeps a negative number that underflowed from becoming -0.
  if (value == 0.0) return 0.0;
  return lit.negative ? -value : value;
}

// Decimal digits and exponent of |value| rounded to `digits` significant digits.
struct Decimal {
  std::string digits;  // no trailing zeros, at least one digit
  int exponent = 0;    // of the first digit
};

// Needs a finite value, since the text is split at its "e"; Magnitude filters out the others.
// 1234.5 with 7 digits prints as "1.234500e+03" and gives digits "12345", exponent 3.
template <typename T>
Decimal ToDecimal(T magnitude, int digits) {
  char buf[64];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
  (void)ec;
  std::string_view text(buf, static_cast<size_t>(end - buf));
  const size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e))
    if (IsDigit(c)) d.digits.push_back(c);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  // from_chars rejects a leading "+", so it is skipped; a "-" is read.
  std::from_chars(exp.data() + (exp[0] == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
  d.exponent = exponent;
  return d;
}

// The value without a sign; `leadingZero` puts "0" before a point that would begin the text.
template <typename T>
std::string Magnitude(T value, int digits, int fixedBelow, bool leadingZero) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return "Inf";
  if (value == 0) return "0";
  const Decimal d = ToDecimal(std::fabs(value), digits);
  const int n = static_cast<int>(d.digits.size());
  std::string out;
  // The exponent is the one after rounding: at 15 digits 999999999999999.9 becomes 1E+15, not a
  // 16-digit integer.
  if (d.exponent >= -4 && d.exponent < fixedBelow) {
    if (d.exponent >= 0) {
      const int intLen = d.exponent + 1;
      // Puts back the zeros ToDecimal stripped: "12" with exponent 3 gives "1200".
      for (int k = 0; k < intLen; ++k) out.push_back(k < n ? d.digits[k] : '0');
      if (n > intLen) {
        out.push_back('.');
        out.append(d.digits, intLen, std::string::npos);
      }
    } else {
      if (leadingZero) out.push_back('0');
      out.push_back('.');
      out.append(static_cast<size_t>(-d.exponent - 1), '0');
      out.append(d.digits);
    }
    return out;
  }
  out.push_back(d.digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(d.digits, 1, std::string::npos);
  }
  out.push_back('E');
  out.push_back(d.exponent < 0 ? '-' : '+');
  const int absExp = d.exponent < 0 ? -d.exponent : d.exponent;
  // The exponent has at least two digits: 1E-05, 1E+100.
  if (absExp < 10) out.push_back('0');
  out.append(std::to_string(absExp));
  return out;
}

// False for -0 as well as NaN, so neither is printed with a minus.
template <typename T>
bool Negative(T value) {
  return !std::isnan(value) && value < 0;
}

}  // namespace

// Never fails: leading blanks are skipped and whatever follows the number is ignored, so " 12abc"
// gives 12.
double ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return ValueOf(ScanLiteral(text.substr(i)));
}

// Keeps the digits as written instead of rounding to a double: "-1.50e2" gives negative, "1", "50"
// and 2.
std::optional<NumberParts> ScanNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const Literal lit = ScanLiteral(text.substr(i));
  if (lit.length == 0) return std::nullopt;
  return NumberParts{lit.negative, lit.whole, lit.fraction, lit.exponent};
}

std::optional<double> ReadTypedNumber(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view inner = text.substr(begin, end - begin);
  const Literal lit = ScanLiteral(inner);
  // The number must fill the trimmed text: " 12 " passes, "12abc" and blank text do not.
  if (lit.length == 0 || lit.length != inner.size()) return std::nullopt;
  return ValueOf(lit);
}

// A space holds the place of the sign when there is no minus: 0.5 gives " .5", -0.5 gives "-.5".
std::string SignedNumberText(double value) {
  return (Negative(value) ? "-" : " ") + Magnitude(value, 15, 15, false);
}

// Seven digits for a float, so 16777216 gives " 1.677722E+07".
std::string SignedNumberText(float value) {
  return (Negative(value) ? "-" : " ") + Magnitude(value, 7, 7, false);
}

std::string SignedNumberText(int16_t value) {
  // Widened so that -32768 can be negated.
  const int v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
}

// Brings typed text to the printed form: "007.50" gives " 7.5".
std::optional<std::string> SignedNumberText(std::string_view typedText) {
  const auto value = ReadTypedNumber(typedText);
  if (!value) return std::nullopt;
  return SignedNumberText(*value);
}

// No space for a missing sign, and a zero before the point: "0.5".
std::string PlainNumberText(double value) {
  return (Negative(value) ? "-" : "") + Magnitude(value, 15, 15, true);
}

std::string PlainNumberText(int16_t value) { return std::to_string(static_cast<int>(value)); }

double FloorOf(double value) { return std::floor(value); }
float FloorOf(float value) { return std::floor(value); }

std::optional<int32_t> RoundToLong(double value) {
  if (std::isnan(value)) return std::nullopt;
  double r = std::floor(value);
  const double diff = value - r;
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // Checked after rounding, as 2147483647.5 rounds up out of range; infinities end here too.
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

int16_t SignOf(double value) {
  if (value > 0) return 1;
  if (value < 0) return -1;
  return 0;
}

float RoundToFloat(double value) {
  // Halfway between the largest float and the next power of two: from here on, rounding to
  // nearest gives infinity.
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  // These still round down to the largest float, but casting a value beyond float's range is
  // undefined in C++, so the result is given directly.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace tq

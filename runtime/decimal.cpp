/*
 * Keeps each value as a GMP integer times a power of ten and does the arithmetic on those two
 * parts. Results pass through the private constructor, which normalises them; Read strips the
 * zeros itself, and negation cannot break the form. Equality relies on this, as it compares the
 * parts directly. The text functions place the point from the exponent alone.
 */
#include "runtime/decimal.h"

#include <utility>

#include "runtime/numbers.h"

namespace tq {
namespace {

// 10^n, for the alignments and the cuts.
mpz_class PowerOfTen(int64_t n) {
  // n must not be negative: the cast would turn it into an enormous power.
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(n));
  return power;
}

// The largest power of ten that fits an unsigned 64-bit word.
constexpr unsigned long kTenToThe19 = 10'000'000'000'000'000'000UL;

}  // namespace

Decimal::Decimal(int64_t whole) : significand_(static_cast<long>(whole)) { Normalise(); }

Decimal::Decimal(mpz_class significand, int64_t exponent)
    : significand_(std::move(significand)), exponent_(exponent) {
  Normalise();
}

void Decimal::Normalise() {
  mpz_ptr s = significand_.get_mpz_t();
  if (mpz_sgn(s) == 0) {
    exponent_ = 0;
    return;
  }
  if (mpz_odd_p(s)) return;  // no multiple of 10: the common case, decided at once
  // Nineteen zeros go at a time, so that a long run costs few divisions; the loop after it takes
  // the rest singly.
  while (mpz_divisible_ui_p(s, kTenToThe19)) {
    mpz_divexact_ui(s, s, kTenToThe19);
    exponent_ += 19;
  }
  while (mpz_divisible_ui_p(s, 10)) {
    mpz_divexact_ui(s, s, 10);
    ++exponent_;
  }
}

Decimal Decimal::Read(std::string_view text) {
  const std::optional<NumberParts> parts = ScanNumber(text);
  if (!parts) return {};
  std::string digits;
  digits.reserve(parts->whole.size() + parts->fraction.size());
  digits.append(parts->whole).append(parts->fraction);
  // "120.50" has the digits 12050 and starts at exponent -2; dropping one end zero makes it 1205
  // with exponent -1.
  int64_t exponent = parts->exponent - static_cast<int64_t>(parts->fraction.size());
  // The zeros at either end are no part of the significand; those at the end move into the
  // exponent.
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  const size_t last = digits.find_last_not_of('0');
  exponent += static_cast<int64_t>(digits.size() - 1 - last);
  digits = digits.substr(first, last + 1 - first);
  Decimal value;
  // Nineteen nines are still below 2^64, so the word cannot overflow.
  if (digits.size() <= 19) {
    // Fits an unsigned 64-bit word: set directly, without GMP's reading of a text.
    unsigned long word = 0;
    for (const char c : digits) word = word * 10 + static_cast<unsigned long>(c - '0');
    value.significand_ = word;
  } else {
    value.significand_.set_str(digits, 10);
  }
  if (parts->negative) value.significand_ = -value.significand_;
  value.exponent_ = exponent;
  return value;
}

Decimal operator+(const Decimal& x, const Decimal& y) {
  // A zero has exponent 0, and aligning it with a distant exponent would write out a huge power
  // for nothing.
  if (sgn(x.significand_) == 0) return y;
  if (sgn(y.significand_) == 0) return x;
  if (x.exponent_ == y.exponent_) return Decimal(x.significand_ + y.significand_, x.exponent_);
  // Both written with the smaller exponent.
  const Decimal& high = x.exponent_ > y.exponent_ ? x : y;
  const Decimal& low = x.exponent_ > y.exponent_ ? y : x;
  // 20 + 1.5 is 2 with exponent 1 and 15 with exponent -1: 2 * 100 + 15 = 215, that is 21.5.
  mpz_class sum = high.significand_ * PowerOfTen(high.exponent_ - low.exponent_);
  sum += low.significand_;
  return Decimal(std::move(sum), low.exponent_);
}

Decimal operator-(const Decimal& x, const Decimal& y) {
  Decimal negated = y;
  negated.significand_ = -negated.significand_;
  return x + negated;
}

Decimal operator*(const Decimal& x, const Decimal& y) {
  return Decimal(x.significand_ * y.significand_, x.exponent_ + y.exponent_);
}

Decimal Decimal::CutQuotient(const Decimal& dividend, const Decimal& divisor, int64_t places) {
  if (sgn(divisor.significand_) == 0) return {};
  // dividend / divisor * 10^places = (n / d) * 10^k with the significands n and d.
  const int64_t k = dividend.exponent_ - divisor.exponent_ + places;
  mpz_class numerator = dividend.significand_;
  mpz_class denominator = divisor.significand_;
  // The power goes to whichever side keeps both numbers whole, so nothing is lost before the
  // division.
  if (k >= 0) {
    numerator *= PowerOfTen(k);
  } else {
    denominator *= PowerOfTen(-k);
  }
  mpz_class floored;
  // Rounds toward minus infinity: to two places 1/3 gives 0.33, but -1/3 gives -0.34.
  mpz_fdiv_q(floored.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
  return Decimal(std::move(floored), -places);
}

std::string Decimal::Magnitude(bool zeroBeforePoint) const {
  std::string digits = mpz_class(abs(significand_)).get_str(10);
  if (exponent_ >= 0) return digits.append(static_cast<size_t>(exponent_), '0');
  const size_t fraction = static_cast<size_t>(-exponent_);
  // The point falls inside the digits: 174815 with exponent -2 gives 1748.15.
  if (digits.size() > fraction) return digits.insert(digits.size() - fraction, ".");
  std::string text = zeroBeforePoint ? "0." : ".";
  // Zeros fill the gap after the point: 5 with exponent -2 gives 0.05, or .05 without the leading
  // 0.
  text.append(fraction - digits.size(), '0');
  return text + digits;
}

std::string Decimal::PlainText() const { return (IsNegative() ? "-" : "") + Magnitude(true); }

std::string Decimal::SignedText() const { return (IsNegative() ? "-" : " ") + Magnitude(false); }

}  // namespace tq

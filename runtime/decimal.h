#pragma once
// An exact decimal number: a whole significand of any size (GMP's integers) times a power of
// ten. Sums, differences and products are exact, and a quotient is cut exactly to whole decimal
// places. A value is kept in one normal form (no trailing zero in the significand, 0 with the
// exponent 0), so two values are equal exactly when their parts are: a number read from a text
// such as "1e-999999999" is compared without being written out.
//
// The arithmetic writes its results out in full, so it is meant for values whose exponents lie
// within some thousands of each other, as every value the program makes does; a text read with
// an exponent of millions is for comparing, not for adding.

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

class Decimal {
 public:
  Decimal() = default;  // 0
  explicit Decimal(int64_t whole);

  // The number that begins `text`, read exactly where and as far as ParseNumber reads its
  // number (blanks skipped, a sign, digits with one "." as the point, an exponent); 0 when no
  // number begins the text.
  static Decimal Read(std::string_view text);

  // floor(dividend / divisor * 10^places) / 10^places: the quotient cut (never rounded) to
  // `places` decimal places, or to tens, hundreds... when `places` is negative. A divisor of 0
  // gives 0 rather than a fault.
  static Decimal CutQuotient(const Decimal& dividend, const Decimal& divisor, int64_t places);

  friend Decimal operator+(const Decimal& x, const Decimal& y);
  friend Decimal operator-(const Decimal& x, const Decimal& y);
  friend Decimal operator*(const Decimal& x, const Decimal& y);
  friend bool operator==(const Decimal& x, const Decimal& y) {
    return x.exponent_ == y.exponent_ && x.significand_ == y.significand_;
  }

  bool IsNegative() const { return sgn(significand_) < 0; }

  // Every digit, "." as the point, no trailing zero, never an exponent; "-" when negative and
  // a 0 before a point that would begin the text: "-1748.15", "0.5", "99980001", "0".
  std::string PlainText() const;
  // The same digits after a sign position, a blank or "-", and with no 0 before the point:
  // " 4.6", "-1748.15", " .5", " 0".
  std::string SignedText() const;

 private:
  Decimal(mpz_class significand, int64_t exponent);
  void Normalise();
  // |value| written out, with or without a 0 before a leading point.
  std::string Magnitude(bool zeroBeforePoint) const;

  mpz_class significand_;  // not a multiple of 10 unless 0
  int64_t exponent_ = 0;   // the value is significand_ * 10^exponent_
};

}  // namespace tq

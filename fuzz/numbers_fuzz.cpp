// Fuzz target: the number conversions. Any text read by ParseNumber and ReadTypedNumber (no
// crash, finite results, the two agreeing on whole texts), and round trips of the number
// texts for doubles with 15 significant digits, floats with 6 and 16-bit integers; rounding,
// floor and the float narrowing checked against their definitions. The exact decimal read from
// any text: the same number as ParseNumber's, and its texts reading back as itself.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "runtime/decimal.h"
#include "runtime/numbers.h"

namespace {

using namespace tq;

template <typename T>
T Take(const uint8_t* data, size_t size) {
  T value{};
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  return value;
}

// |x| written with `digits` significant digits and read back: the nearest double (or
// float) to a decimal of that many digits.
template <typename T>
T Rounded(T x, int digits) {
  char buf[64];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
  T back{};
  std::from_chars(buf, end, back, std::chars_format::scientific);
  return back;
}

void CheckSignedText(const std::string& text, bool negative) {
  FUZZ_CHECK(!text.empty());
  FUZZ_CHECK(text[0] == (negative ? '-' : ' '));
  FUZZ_CHECK(text.find(' ', 1) == std::string::npos);
  FUZZ_CHECK(text.rfind(" 0.", 0) != 0 && text.rfind("-0.", 0) != 0);  // no 0 before the point
}

void Texts(std::string_view text) {
  const double parsed = ParseNumber(text);
  FUZZ_CHECK(std::isfinite(parsed));
  FUZZ_CHECK(!(parsed == 0 && std::signbit(parsed)));  // minus zero reads as 0

  const auto typed = ReadTypedNumber(text);
  if (typed) {
    FUZZ_CHECK(std::isfinite(*typed));
    FUZZ_CHECK(parsed == *typed);
    const auto signedText = SignedNumberText(text);
    FUZZ_CHECK(signedText && *signedText == SignedNumberText(*typed));
  } else {
    FUZZ_CHECK(!SignedNumberText(text));
  }

  const Decimal exact = Decimal::Read(text);
  const auto parts = ScanNumber(text);
  if (typed) FUZZ_CHECK(parts.has_value());  // a whole number is a number that begins the text
  // Written out only where the exponent keeps the text short.
  if (parts && parts->exponent >= -1000 && parts->exponent <= 1000 && text.size() <= 4000) {
    const std::string plain = exact.PlainText();
    const std::string signedText = exact.SignedText();
    CheckSignedText(signedText, exact.IsNegative());
    FUZZ_CHECK(plain.find_first_of("eE") == std::string::npos);
    FUZZ_CHECK(Decimal::Read(plain) == exact);
    FUZZ_CHECK(Decimal::Read(signedText) == exact);
    FUZZ_CHECK(ParseNumber(plain) == parsed);
  }
  if (!parts) FUZZ_CHECK(exact == Decimal());
}

void Doubles(double x) {
  if (std::isnan(x)) {
    FUZZ_CHECK(SignedNumberText(x) == " NaN");
    FUZZ_CHECK(!RoundToLong(x));
    FUZZ_CHECK(SignOf(x) == 0);
    return;
  }
  FUZZ_CHECK(SignOf(x) == (x > 0 ? 1 : x < 0 ? -1 : 0));
  if (std::isinf(x)) {
    FUZZ_CHECK(SignedNumberText(x) == (x > 0 ? " Inf" : "-Inf"));
    FUZZ_CHECK(std::isinf(RoundToFloat(x)));
    return;
  }
  CheckSignedText(SignedNumberText(x), x < 0);

  // Rounding to a 32-bit integer: nearest, halves to even, nothing outside the range.
  const auto r = RoundToLong(x);
  const double nearest = std::nearbyint(x);  // the default mode rounds halves to even
  if (nearest >= -2147483648.0 && nearest <= 2147483647.0) {
    FUZZ_CHECK(r && static_cast<double>(*r) == nearest);
  } else {
    FUZZ_CHECK(!r);
  }
  const double floor = FloorOf(x);
  FUZZ_CHECK(floor <= x && (floor == x || floor + 1 > x) && floor == std::trunc(floor));

  // Narrowing to a float: the hardware's rounding, an infinity past the largest float.
  const float f = RoundToFloat(x);
  if (std::fabs(x) <= std::numeric_limits<float>::max()) {
    FUZZ_CHECK(f == static_cast<float>(x));
  } else {
    FUZZ_CHECK(std::fabs(f) >= std::numeric_limits<float>::max());
    FUZZ_CHECK(std::signbit(f) == std::signbit(x));
  }

  // A double with 15 significant digits comes back exactly from both number texts.
  const double x15 = Rounded(x, 15);
  if (!std::isfinite(x15)) return;
  const std::string signedText = SignedNumberText(x15);
  FUZZ_CHECK(ParseNumber(signedText) == x15);
  const auto typed = ReadTypedNumber(signedText);
  FUZZ_CHECK(typed && *typed == x15);
  FUZZ_CHECK(ParseNumber(PlainNumberText(x15)) == x15);
}

void Floats(float x) {
  if (!std::isfinite(x)) return;
  CheckSignedText(SignedNumberText(x), x < 0);
  // A float with 6 significant digits comes back exactly from its 7-digit text.
  const float x6 = Rounded(x, 6);
  if (!std::isfinite(x6)) return;
  FUZZ_CHECK(RoundToFloat(ParseNumber(SignedNumberText(x6))) == x6);
}

void Shorts(int16_t n) {
  const std::string text = SignedNumberText(n);
  CheckSignedText(text, n < 0);
  FUZZ_CHECK(ParseNumber(text) == n);
  FUZZ_CHECK(ParseNumber(PlainNumberText(n)) == n);
  FUZZ_CHECK(PlainNumberText(n) == PlainNumberText(static_cast<double>(n)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Texts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= 8) Doubles(Take<double>(data, size));
  if (size >= 4) Floats(Take<float>(data + size - 4, 4));
  if (size >= 2) Shorts(Take<int16_t>(data, size));
  return 0;
}

/*
 * Builds the strings that the page and the table are made of. Numbers take a short path when they
 * are whole and otherwise go through PlainNumberText; dates are split by CivilFromDays and padded
 * by Digits. Texts are converted byte by byte or sequence by sequence, so bad input changes single
 * characters and never stops the report.
 */
#include "report/report_text.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "card/card_rows.h"
#include "runtime/codes.h"
#include "runtime/calendar.h"
#include "runtime/numbers.h"

namespace tq::report {

namespace {

// A whole number below 10^15 in its digits; none for any other value.
std::optional<std::string> WholeText(double value) {
  // Written so that NaN fails the range test too; the bound also keeps the cast to long long
  // defined. Minus zero becomes plain 0 below.
  if (!(value > -1e15 && value < 1e15) || value != std::floor(value)) return std::nullopt;
  char digits[24];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value == 0 ? 0 : value))
          .ptr;
  return std::string(digits, end);
}

// Zero-padded on the left: 9 in width 2 gives "09". Digits beyond the width are dropped from the
// front, and a negative value gives zeros.
std::string Digits(int value, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
    text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  return text;
}

}  // namespace

std::string RussianNumber(double value, int places) {
  const double scale = std::pow(10.0, places);
  // Halves go up: 72.46 to one place is floor(724.6 + 0.5) / 10 = 72.5, while -2.5 to none is -2.
  double rounded = std::floor(value * scale + 0.5) / scale;
  // Scaling a huge value can overflow to infinity; the value is then shown unrounded.
  if (!std::isfinite(rounded)) rounded = value;
  if (auto whole = WholeText(rounded)) return *whole;
  std::string text = PlainNumberText(rounded);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

std::string PlainNumber(double value) {
  if (auto whole = WholeText(value)) return *whole;
  return PlainNumberText(value);
}

std::string RussianDate(int32_t day) {
  int y = 0, m = 0, d = 0;
  CivilFromDays(day, y, m, d);
  return Digits(d, 2) + "." + Digits(m, 2) + "." + Digits(y, 4);
}

std::string IsoDate(int32_t day) {
  int y = 0, m = 0, d = 0;
  CivilFromDays(day, y, m, d);
  return Digits(y, 4) + "-" + Digits(m, 2) + "-" + Digits(d, 2);
}

std::string ShortDate(int32_t day) {
  int y = 0, m = 0, d = 0;
  CivilFromDays(day, y, m, d);
  return Digits(d, 2) + "." + Digits(m, 2) + "." + Digits(y % 100, 2);
}

std::string Html(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void AppendText(std::string& out, std::string_view cp1251) {
  // Each code's UTF-8 text, taken once from the core's conversion.
  static const auto* const kTable = [] {
    // Built on the first call and kept until the program ends, so no destructor runs at exit.
    auto* table = new std::string[256];
    for (int c = 0; c < 256; ++c)
      table[c] = c < 32 || c == 127 ? " " : Utf8FromCp1251(std::string(1, static_cast<char>(c)));
    return table;
  }();
  for (const char c : cp1251) {
    // Where char is signed, codes from 128 up are negative and fail this test, so they reach the
    // table as intended.
    if (c >= 32 && c < 127)
      out += c;
    else
      out += kTable[static_cast<unsigned char>(c)];
  }
}

std::string FromCore(std::string_view cp1251) {
  std::string out;
  AppendText(out, cp1251);
  return out;
}

std::string SafeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceAt(bytes, i);
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (length > 0 && b >= 0x20 && b != 0x7F) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      // Length 1 here can only be a control character; length 0 is an invalid byte, skipped alone
      // so that reading resumes at the next one.
      out += length == 1 ? ' ' : '?';  // a control character shows as a blank
      i += length > 0 ? length : 1;
    }
  }
  return out;
}

}  // namespace tq::report

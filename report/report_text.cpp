#include "report/report_text.h"

#include <cmath>
#include <cstdio>

#include "card/card_rows.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq::report {

std::string RussianNumber(double value, int places) {
  const double scale = std::pow(10.0, places);
  double rounded = FloorOf(value * scale + 0.5) / scale;
  if (rounded == 0) rounded = 0;  // no minus zero
  std::string text = PlainNumberText(rounded);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

std::string PlainNumber(double value) { return PlainNumberText(value); }

namespace {
struct Civil {
  int year = 0, month = 0, day = 0;
};
Civil CivilOf(int32_t days) {
  Civil c;
  CivilFromDays(days, c.year, c.month, c.day);
  return c;
}
}  // namespace

std::string RussianDate(int32_t day) {
  const Civil c = CivilOf(day);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", c.day, c.month, c.year);
  return text;
}

std::string IsoDate(int32_t day) {
  const Civil c = CivilOf(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
  return text;
}

std::string ShortDate(int32_t day) {
  const Civil c = CivilOf(day);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", c.day, c.month, c.year % 100);
  return text;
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

std::string FromCore(std::string_view cp1251) { return Utf8FromCp1251(cp1251); }

std::string SafeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool valid = length > 0 && i + length <= bytes.size() && b != 0xC0 && b != 0xC1 && b < 0xF5;
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (valid && length > 1) {
      // No overlong forms or surrogates.
      const auto c1 = static_cast<unsigned char>(bytes[i + 1]);
      if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 >= 0xA0) || (b == 0xF0 && c1 < 0x90) ||
          (b == 0xF4 && c1 >= 0x90))
        valid = false;
    }
    if (valid && b >= 0x20 && b != 0x7F) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += valid && length == 1 ? ' ' : '?';  // a control character shows as a blank
      i += valid ? length : 1;
    }
  }
  return out;
}

}  // namespace tq::report

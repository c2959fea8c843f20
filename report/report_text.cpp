#include "report/report_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "card/card_rows.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq::report {

namespace {

// A whole number of at most 15 digits, written at once; false for any other value.
bool AppendWhole(std::string& out, double value) {
  if (!(value > -1e15 && value < 1e15) || value != std::floor(value)) return false;
  char digits[24];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value == 0 ? 0 : value));
  out.append(digits, end);
  return true;
}

void Append2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void Append4(std::string& out, int v) {
  Append2(out, v / 100 % 100);
  Append2(out, v % 100);
}

struct Civil {
  int year = 0, month = 0, day = 0;
};
Civil CivilOf(int32_t days) {
  Civil c;
  CivilFromDays(days, c.year, c.month, c.day);
  return c;
}

}  // namespace

void AppendRussianNumber(std::string& out, double value, int places) {
  if (AppendWhole(out, value)) return;
  const double scale = std::pow(10.0, places);
  const double scaled = FloorOf(value * scale + 0.5);
  if (!(std::fabs(scaled) < 1e15)) {
    const size_t from = out.size();
    out += PlainNumberText(scaled / scale);
    for (size_t i = from; i < out.size(); ++i)
      if (out[i] == '.') out[i] = ',';
    return;
  }
  // Whole units, then the decimals without the zeros they end in: 14,5 and not 14,50.
  long long units = static_cast<long long>(std::fabs(scaled));
  long long power = 1;
  for (int i = 0; i < places; ++i) power *= 10;
  long long fraction = units % power;
  units /= power;
  if (scaled < 0 && (units != 0 || fraction != 0)) out += '-';
  AppendWhole(out, static_cast<double>(units));
  int digits = places;
  while (digits > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  if (digits == 0) return;
  out += ',';
  char text[24];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(text, static_cast<size_t>(digits));
}

void AppendPlainNumber(std::string& out, double value) {
  if (!AppendWhole(out, value)) out += PlainNumberText(value);
}

void AppendPlainNumber(std::string& out, float value) {
  if (AppendWhole(out, value)) return;
  if (!std::isfinite(value)) {
    out += PlainNumberText(static_cast<double>(value));
    return;
  }
  char digits[48];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

std::string RussianNumber(double value, int places) {
  std::string text;
  AppendRussianNumber(text, value, places);
  return text;
}

std::string PlainNumber(double value) {
  std::string text;
  AppendPlainNumber(text, value);
  return text;
}

void AppendRussianDate(std::string& out, int32_t day) {
  const Civil c = CivilOf(day);
  Append2(out, c.day);
  out += '.';
  Append2(out, c.month);
  out += '.';
  Append4(out, c.year);
}

void AppendIsoDate(std::string& out, int32_t day) {
  const Civil c = CivilOf(day);
  Append4(out, c.year);
  out += '-';
  Append2(out, c.month);
  out += '-';
  Append2(out, c.day);
}

std::string RussianDate(int32_t day) {
  std::string text;
  AppendRussianDate(text, day);
  return text;
}

std::string IsoDate(int32_t day) {
  std::string text;
  AppendIsoDate(text, day);
  return text;
}

std::string ShortDate(int32_t day) {
  const Civil c = CivilOf(day);
  std::string text;
  Append2(text, c.day);
  text += '.';
  Append2(text, c.month);
  text += '.';
  Append2(text, c.year % 100);
  return text;
}

void AppendUtf8(std::string& out, std::string_view cp1251) {
  // Each code's UTF-8 text, taken once from the core's conversion.
  struct Table {
    char bytes[256][4];
    uint8_t length[256];
    Table() {
      for (int c = 0; c < 256; ++c) {
        const std::string one = FromCore(std::string(1, static_cast<char>(c)));
        length[c] = static_cast<uint8_t>(one.size());
        one.copy(bytes[c], one.size());
      }
    }
  };
  static const Table table;
  size_t from = 0;
  for (size_t i = 0; i < cp1251.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp1251[i]);
    if (c < 0x80) continue;
    out.append(cp1251.substr(from, i - from));
    out.append(table.bytes[c], table.length[c]);
    from = i + 1;
  }
  out.append(cp1251.substr(from));
}

void AppendHtml(std::string& out, std::string_view utf8) {
  size_t from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char* entity = nullptr;
    switch (utf8[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(utf8.substr(from, i - from));
    out += entity;
    from = i + 1;
  }
  out.append(utf8.substr(from));
}

std::string Html(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendHtml(out, utf8);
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

std::string ErrorText(int error) {
  switch (error) {
    case ENOENT: return "нет такого файла или папки";
    case EACCES:
    case EPERM: return "нет доступа";
    case ENOTDIR: return "это не папка";
    case EISDIR: return "это папка";
    case EROFS: return "диск только для чтения";
    case ENOSPC:
    case EDQUOT: return "диск заполнен";
    case EIO: return "ошибка чтения или записи на диске";
    case ELOOP: return "слишком много ссылок";
    case ENAMETOOLONG: return "слишком длинное имя";
    default: return SafeUtf8(std::strerror(error));
  }
}

}  // namespace tq::report

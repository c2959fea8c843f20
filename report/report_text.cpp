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

// |value| when it is a whole number below 10^15, as most of a card's numbers are.
bool WholeMagnitude(double value, uint64_t& magnitude) {
  if (!(value > -1e15 && value < 1e15)) return false;
  const auto whole = static_cast<int64_t>(value);
  if (static_cast<double>(whole) != value) return false;
  magnitude = static_cast<uint64_t>(whole < 0 ? -whole : whole);
  return true;
}

char* Put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// Decimal digits; most of a report's numbers have one to four, written two at a time.
char* PutWhole(char* p, uint64_t value) {
  if (value < 10) {
    *p = static_cast<char>('0' + value);
    return p + 1;
  }
  if (value < 100) return Put2(p, static_cast<int>(value));
  if (value < 1000) {
    *p = static_cast<char>('0' + value / 100);
    return Put2(p + 1, static_cast<int>(value % 100));
  }
  if (value < 10000)
    return Put2(Put2(p, static_cast<int>(value / 100)), static_cast<int>(value % 100));
  return std::to_chars(p, p + 20, value).ptr;
}

char* Put4(char* p, int v) { return Put2(Put2(p, v / 100 % 100), v % 100); }

}  // namespace

void TextWriter::Flush() {
  out_.append(buffer_, static_cast<size_t>(p_ - buffer_));
  p_ = buffer_;
}

void TextWriter::LongText(std::string_view text) {
  Flush();
  if (text.size() > kBytes) {
    out_.append(text);
    return;
  }
  std::memcpy(p_, text.data(), text.size());
  p_ += text.size();
}

char* TextWriter::Digits(char* p, uint64_t value) { return PutWhole(p, value); }

void TextWriter::OtherRussianNumber(double value, int places) {
  char* p = Room(48);
  uint64_t whole = 0;
  if (WholeMagnitude(value, whole)) {
    if (value < 0) *p++ = '-';
    p_ = PutWhole(p, whole);
    return;
  }
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double scale = places >= 0 && places <= 8 ? kPowers[places] : std::pow(10.0, places);
  const double scaled = FloorOf(value * scale + 0.5);
  if (!(std::fabs(scaled) < 1e15)) {
    std::string text = PlainNumberText(scaled / scale);
    for (char& c : text)
      if (c == '.') c = ',';
    Text(text);
    return;
  }
  // Whole units, then the decimals without the zeros they end in: 14,5 and not 14,50.
  auto units = static_cast<uint64_t>(std::fabs(scaled));
  uint64_t power = 1;
  for (int i = 0; i < places; ++i) power *= 10;
  uint64_t fraction = units % power;
  units /= power;
  if (scaled < 0 && (units != 0 || fraction != 0)) *p++ = '-';
  p = PutWhole(p, units);
  int digits = places;
  while (digits > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  if (digits > 0) {
    *p++ = ',';
    for (int i = digits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += digits;
  }
  p_ = p;
}

void TextWriter::PlainNumber(double value) {
  uint64_t whole = 0;
  if (!WholeMagnitude(value, whole)) return Text(PlainNumberText(value));
  char* p = Room(21);
  if (value < 0) *p++ = '-';
  p_ = PutWhole(p, whole);
}

void TextWriter::OtherPlainNumber(float value) {
  uint64_t whole = 0;
  if (!std::isfinite(value)) return Text(PlainNumberText(static_cast<double>(value)));
  char* p = Room(48);
  if (WholeMagnitude(value, whole)) {
    if (value < 0) *p++ = '-';
    p_ = PutWhole(p, whole);
  } else {
    p_ = std::to_chars(p, p + 48, value).ptr;
  }
}

void TextWriter::Civil(int32_t day) {
  if (day == civilOf_) return;  // a pupil's rows come a day at a time
  CivilFromDays(day, year_, month_, day_);
  civilOf_ = day;
}

void TextWriter::RussianDate(int32_t day) {
  Civil(day);
  char* p = Put2(Room(10), day_);
  *p++ = '.';
  p = Put2(p, month_);
  *p++ = '.';
  p_ = Put4(p, year_);
}

void TextWriter::IsoDate(int32_t day) {
  Civil(day);
  char* p = Put4(Room(10), year_);
  *p++ = '-';
  p = Put2(p, month_);
  *p++ = '-';
  p_ = Put2(p, day_);
}

void TextWriter::ShortDate(int32_t day) {
  Civil(day);
  char* p = Put2(Room(8), day_);
  *p++ = '.';
  p = Put2(p, month_);
  *p++ = '.';
  p_ = Put2(p, year_ % 100);
}

void TextWriter::Html(std::string_view utf8) {
  size_t from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (static_cast<unsigned char>(utf8[i]) > '>') continue;  // above every character escaped
    std::string_view entity;
    switch (utf8[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    Text(utf8.substr(from, i - from));
    Text(entity);
    from = i + 1;
  }
  Text(utf8.substr(from));
}

void AppendRussianNumber(std::string& out, double value, int places) {
  TextWriter(out).RussianNumber(value, places);
}

void AppendPlainNumber(std::string& out, double value) { TextWriter(out).PlainNumber(value); }

void AppendPlainNumber(std::string& out, float value) { TextWriter(out).PlainNumber(value); }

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

void AppendRussianDate(std::string& out, int32_t day) { TextWriter(out).RussianDate(day); }

void AppendIsoDate(std::string& out, int32_t day) { TextWriter(out).IsoDate(day); }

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
  std::string text;
  TextWriter(text).ShortDate(day);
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
  // Room for the longest text (3 bytes a code, and 1 over for the last 4-byte copy), then cut.
  const size_t from = out.size();
  out.resize(from + cp1251.size() * 3 + 1);
  char* p = out.data() + from;
  for (const char ch : cp1251) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      *p++ = ch;
    } else {
      std::memcpy(p, table.bytes[c], 4);
      p += table.length[c];
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void AppendHtml(std::string& out, std::string_view utf8) { TextWriter(out).Html(utf8); }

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

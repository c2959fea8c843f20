#pragma once
// Small text helpers of the report's writers: numbers and dates as the page and the table show
// them, HTML escaping, and turning the core's Windows-1251 texts and the file system's names
// into UTF-8. Pure functions; no locale.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tq::report {

// Text made a piece at a time and appended to a string through a small buffer of the writer's
// own: each piece costs a few stores, and the string grows a few kilobytes at a time. The
// pieces are those of the functions below; what is written reaches the string at Flush or when
// the writer goes.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}
  ~TextWriter() { Flush(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Text(std::string_view text) {
    if (text.size() > static_cast<size_t>(end_ - p_)) return LongText(text);
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  void Char(char c) {
    if (p_ == end_) Flush();
    *p_++ = c;
  }
  // Decimal digits.
  void Whole(uint64_t value) {
    char* p = Room(20);
    if (value < 10) {
      *p = static_cast<char>('0' + value);
      p_ = p + 1;
    } else {
      p_ = Digits(p, value);
    }
  }
  // As RussianNumber below; most of a card's numbers are small whole ones, written at once.
  void RussianNumber(double value, int places) {
    if (value >= 0 && value < 4294967296.0 && static_cast<uint32_t>(value) == value)
      return Whole(static_cast<uint32_t>(value));
    OtherRussianNumber(value, places);
  }
  void PlainNumber(double value);  // as PlainNumber below
  // In the fewest digits that name it.
  void PlainNumber(float value) {
    if (value >= 0 && value < 4294967296.0f && static_cast<uint32_t>(value) == value)
      return Whole(static_cast<uint32_t>(value));
    OtherPlainNumber(value);
  }
  void RussianDate(int32_t day);     // "09.01.2008"
  void IsoDate(int32_t day);         // "2008-01-09"
  void ShortDate(int32_t day);       // "09.01.08"
  void Html(std::string_view utf8);  // escaped as Html escapes it
  void Flush();

 private:
  static constexpr size_t kBytes = 8192;
  char* Room(size_t n) {  // n at most kBytes
    if (static_cast<size_t>(end_ - p_) < n) Flush();
    return p_;
  }
  void LongText(std::string_view text);
  static char* Digits(char* p, uint64_t value);
  void OtherRussianNumber(double value, int places);
  void OtherPlainNumber(float value);
  void Civil(int32_t day);  // year_, month_, day_ of `day`, kept for the next date

  std::string& out_;
  char* p_ = buffer_;
  char* const end_ = buffer_ + kBytes;
  int32_t civilOf_ = INT32_MIN;
  int year_ = 0, month_ = 0, day_ = 0;
  char buffer_[kBytes];
};

// A number rounded to `places` decimals, with the Russian decimal comma: "72,5", "80".
std::string RussianNumber(double value, int places);
// A number as a spreadsheet reads it: "." as the point, no rounding beyond 15 digits: "2.5".
std::string PlainNumber(double value);
// The same, appended to `out`; a whole number, as most of a card's are, is written at once.
void AppendRussianNumber(std::string& out, double value, int places);
void AppendPlainNumber(std::string& out, double value);
// A 32-bit float in the fewest digits that name it: 0.1 and not 0.100000001490116.
void AppendPlainNumber(std::string& out, float value);

std::string RussianDate(int32_t day);  // "09.01.2008"
std::string IsoDate(int32_t day);      // "2008-01-09"
std::string ShortDate(int32_t day);    // "09.01.08"
void AppendRussianDate(std::string& out, int32_t day);
void AppendIsoDate(std::string& out, int32_t day);

// "&", "<", ">", '"' escaped for an element's text or an attribute.
std::string Html(std::string_view utf8);
// A Windows-1251 text of the core appended as UTF-8, as FromCore gives it.
void AppendUtf8(std::string& out, std::string_view cp1251);
// A UTF-8 text appended escaped as Html escapes it.
void AppendHtml(std::string& out, std::string_view utf8);
// A Windows-1251 text of the core as UTF-8.
std::string FromCore(std::string_view cp1251);
// Bytes that should be UTF-8 (a folder name): valid sequences kept, every other byte "?".
std::string SafeUtf8(std::string_view bytes);

// What a file error (an errno) means, in Russian for the common ones: "нет такого файла или
// папки", "нет доступа"; the system's own text for the rest.
std::string ErrorText(int error);

}  // namespace tq::report

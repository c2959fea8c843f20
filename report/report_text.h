#pragma once
// Small text helpers of the report's writers: numbers and dates as the page and the table show
// them, HTML escaping, and turning the core's Windows-1251 texts and the file system's names
// into UTF-8. Pure functions; no locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace tq::report {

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

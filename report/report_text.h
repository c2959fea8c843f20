#pragma once
// The report's texts: numbers and dates as the page and the table show them, HTML escaping,
// and the core's Windows-1251 texts, the file system's names and its errors as UTF-8. Pure
// functions; no locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/file_system.h"

namespace tq::report {

// A number rounded to `places` decimals, with the Russian decimal comma: "72,5", "80".
std::string RussianNumber(double value, int places);
// A number as a spreadsheet reads it: "." as the point, 15 significant digits: "2.5".
std::string PlainNumber(double value);

std::string RussianDate(int32_t day);  // "09.01.2008"
std::string IsoDate(int32_t day);      // "2008-01-09"
std::string ShortDate(int32_t day);    // "09.01.08"

// "&", "<", ">", '"' escaped for an element's text or an attribute.
std::string Html(std::string_view utf8);
// A Windows-1251 text of the core appended as UTF-8, every control character (codes below 32,
// and 127) a blank.
void AppendText(std::string& out, std::string_view cp1251);
std::string FromCore(std::string_view cp1251);  // the same, as a text of its own
// Bytes that should be UTF-8 (a folder name): valid sequences kept, control characters blank,
// every other byte "?".
std::string SafeUtf8(std::string_view bytes);

}  // namespace tq::report

#pragma once
// The class report as a table for a spreadsheet: UTF-8 with a byte-order mark and RFC 4180
// quoting, a heading line, then one line per drill that counts, pupil by pupil, oldest first.

#include <string>
#include <string_view>

#include "report/class_report.h"
#include "runtime/whole_file.h"

namespace tq::report {

// The columns: pupil, date (YYYY-MM-DD), problems, pairs, digits, minus (1 or 0), places (empty
// without division), right, percentage, seconds, comment as typed, folder.
void WriteTable(const ClassReport& report, WholeFileWriter& out);

// One field as RFC 4180 quotes it. A text is always quoted, so that a reader that guesses the
// separator is not led astray by the "/" of folder names; a number only when it must be. A text
// a spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab or a CR) gets
// an apostrophe before it, so that it stays text.
std::string CsvField(std::string_view utf8, bool text);

}  // namespace tq::report

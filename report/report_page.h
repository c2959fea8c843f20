#pragma once
// The class report as one self-contained Russian page (UTF-8): a heading with the folders, the
// date and the counts, what could not be read, the class table with a small chart per pupil,
// then per pupil two charts drawn drill by drill and the table of rows. Inline CSS and SVG, no
// script, nothing fetched; it reads at 1280 px and prints on A4.

#include <cstdint>

#include "report/class_report.h"
#include "report/whole_file.h"

namespace tq::report {

// `today` is the day the report is made (days since 1 January 1970).
void WritePage(const ClassReport& report, int32_t today, WholeFile& out);

}  // namespace tq::report

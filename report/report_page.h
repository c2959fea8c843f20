#pragma once
// The class report as one self-contained Russian page (UTF-8): a heading with the folders, the
// date and the counts, the notes, the class table with a small chart per pupil, then per pupil
// two charts over all drills with a mark where the settings changed, the figures by settings
// and the last rows (every row is in the table file). Inline CSS and SVG, no script, nothing
// fetched; it reads at 1280 px and prints on A4, the class table on one page.

#include <cstddef>
#include <cstdint>
#include <string>

#include "report/class_report.h"
#include "runtime/whole_file.h"

namespace tq::report {

// Rows of each pupil the page shows, the last ones.
inline constexpr size_t kPageRows = 100;

// `today` is the day the report is made (days since 1 January 1970); `table` the name of the
// table file beside the page, which holds every row.
void WritePage(const ClassReport& report, int32_t today, const std::string& table,
               WholeFileWriter& out);

// Where a chart of `count` drills draws drill `index`, and a value of an axis up to `top`, in
// the chart's units (600 × 230).
double ChartX(size_t index, size_t count);
double ChartY(double value, double top);

}  // namespace tq::report

#pragma once
// The report's two files, each written whole or not at all by the runtime's whole-file writer:
// only when both files are whole on disk are they renamed into place; the folder is synced
// last. The files are written as they are made, never held whole.

#include <cstdint>
#include <string>

#include "report/class_report.h"
#include "runtime/file_system.h"

namespace tq::report {

// Writes the page and the table of `report` as `page` and `table` in the folder of `files`.
// None when both are in place; otherwise the error, `failed` naming the file, and neither
// old file replaced (but when the table's own rename fails after the page's, which leaves
// the new page beside the old table).
FileError WriteReport(const ClassReport& report, int32_t today, FileSystem& files,
                      const std::string& page, const std::string& table, std::string& failed);

}  // namespace tq::report

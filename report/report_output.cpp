/*
 * Makes the class page and its table through two whole-file writers. Both are opened before
 * anything is written, and neither is committed until both have closed without error.
 */
#include "report/report_output.h"

#include "report/report_page.h"
#include "report/report_table.h"

namespace tq::report {

FileError WriteReport(const ClassReport& report, int32_t today, FileSystem& files,
                      const std::string& page, const std::string& table, std::string& failed) {
  WholeFileWriter pageFile(files, page), tableFile(files, table);
  auto fail = [&](const WholeFileWriter& file) {
    failed = file.name();
    return file.error();
  };
  if (!pageFile.Open()) return fail(pageFile);
  if (!tableFile.Open()) return fail(tableFile);
  // Nothing is checked while the page is being written; Close is the next call whose result
  // counts.
  WritePage(report, today, table, pageFile);
  if (!pageFile.Close()) return fail(pageFile);
  WriteTable(report, tableFile);
  if (!tableFile.Close()) return fail(tableFile);
  if (!pageFile.Commit()) return fail(pageFile);
  if (!tableFile.Commit()) return fail(tableFile);
  // The names made durable; the files are in place whatever this gives.
  files.SyncFolder();
  return FileError::None;
}

}  // namespace tq::report

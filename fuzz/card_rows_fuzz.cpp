// Fuzz target: the card row reader over arbitrary card bytes, and the class report's reading of
// a card, its figures, its page and its table over it. Whatever the bytes, nothing crashes;
// every row line lies within the bytes and holds no line break; a row read without a fault is
// built again from its cells to the very line, its time is never negative once counted, and its
// comment made safe again gives the cell it came from; the report keeps every row line, counted
// or marked, and its page and table are written (into files never put in place, so nothing stays).

#include <cstdint>
#include <string>
#include <string_view>

#include "card/card_format.h"
#include "card/card_rows.h"
#include "fuzz/fuzz_support.h"
#include "report/class_report.h"
#include "report/report_page.h"
#include "report/report_table.h"
#include "runtime/whole_file.h"
#include "runtime/file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tq;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CardText card = ReadCardText(bytes);
  size_t good = 0;
  for (const std::string_view line : card.rowLines) {
    FUZZ_CHECK(line.data() >= bytes.data() && line.data() + line.size() <= bytes.data() + size);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    const DrillRow row = ReadDrillRow(line);
    if (row.fault != RowFault::None) {
      FUZZ_CHECK(row.fault != RowFault::CellCount || row.faultCell != kResultRowCells);
      continue;
    }
    // The report takes a percentage above 100 for a card changed by hand: a faulty row there.
    if (row.percent <= 100) ++good;
    const auto cells = RowCells(line);
    FUZZ_CHECK(cells && cells->size() == kResultRowCells);
    FUZZ_CHECK(ResultRow(std::vector<std::string>(cells->begin(), cells->end())) == line);
    FUZZ_CHECK(row.minus >= 0 && row.minus <= 2);
    if (row.seconds >= -86400) FUZZ_CHECK(DrillSeconds(row.seconds) >= 0);
    // A comment the program wrote comes back as typed: made safe again, it is the same cell.
    const std::string typed = CommentFromCell(row.comment);
    if (row.comment.find_first_of("<>") == std::string_view::npos &&
        row.comment.find('&') == std::string_view::npos)
      FUZZ_CHECK(typed == row.comment);
    if (typed.find_first_of("\r\n") == std::string::npos && !typed.empty())
      FUZZ_CHECK(CommentFromCell(CellText(typed)) == typed);
  }

  report::ClassReport report;
  report.folders = {{"/f", FileError::None, {}}};
  report::AddCard(report, 0, "Owl", "Owl.xls", bytes);
  report::FinishClass(report);
  if (!card.signatureLine) {
    FUZZ_CHECK(report.pupils.empty() && report.StrangeCount() == 1);
    return 0;
  }
  FUZZ_CHECK(report.pupils.size() == 1);
  const report::Pupil& pupil = report.pupils[0];
  FUZZ_CHECK(pupil.drills.size() == card.rowLines.size());
  FUZZ_CHECK(report.DrillCount() == good);
  const report::PupilFigures figures = report::FiguresOf(pupil);
  FUZZ_CHECK(figures.drills == good && figures.faulty == card.rowLines.size() - good);
  for (const report::Drill& d : pupil.drills)
    FUZZ_CHECK(d.textOffset + d.textLength <= pupil.texts.size());

  fuzz::EnterWorkFolder();
  DiskFileSystem files;
  WholeFileWriter page(files, "page.html"), table(files, "table.csv");
  FUZZ_CHECK(page.Open() && table.Open());
  report::WritePage(report, 0, "table.csv", page);
  report::WriteTable(report, table);
  FUZZ_CHECK(page.Close() && table.Close());
  return 0;
}

/*
 * Turns each pupil's counted drills into lines of twelve fields ended by CR LF, in the order the
 * report holds them. Lines gather in one string that goes to the writer in pieces of about 64 KiB.
 * The writer is neither opened nor committed here; that stays with the caller.
 */
#include "report/report_table.h"

#include <vector>

#include "report/report_text.h"

namespace tq::report {

std::string CsvField(std::string_view utf8, bool text) {
  if (!text && utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string field = "\"";
  // The apostrophe lands inside the quotes, so =1+2 becomes "'=1+2". Only the first byte decides.
  if (text && !utf8.empty() && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos)
    field += '\'';
  for (const char c : utf8) {
    // A quote inside the field is doubled: a"b gives "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

void WriteTable(const ClassReport& report, WholeFileWriter& out) {
  out.Write(
      "\xEF\xBB\xBF"
      "\"ученик\",\"дата\",\"примеров\",\"пар\",\"цифр\",\"минус\",\"знаков\",\"верно\","
      "\"процент\",\"секунд\",\"комментарий\",\"папка\"\r\n");
  // Quoted once per folder, in the report's order, because a drill names its folder by index.
  std::vector<std::string> folders;
  for (const Folder& f : report.folders) folders.push_back(CsvField(SafeUtf8(f.shown), true));
  std::string lines;
  for (const Pupil& p : report.pupils) {
    const std::string name = CsvField(FromCore(p.name), true);
    for (const Drill& d : p.drills) {
      if (!d.Counts()) continue;
      const DrillSettings& s = p.SettingsOf(d);
      // Appended a field at a time: one line is made for each of many thousand drills.
      for (const std::string& field :
           {name, IsoDate(d.day), PlainNumber(d.problems), PlainNumber(s.pairs),
            PlainNumber(s.digits), std::string(s.minus ? "1" : "0"),
            s.division ? PlainNumber(s.places) : std::string(), PlainNumber(d.correct),
            // A drill of no problems has no percentage: left empty, no spreadsheet averages it.
            d.problems > 0 ? PlainNumber(d.percent) : std::string(), PlainNumber(d.seconds),
            CsvField(p.TextOf(d), true)}) {
        lines += field;
        lines += ',';
      }
      lines += folders[d.folder];
      lines += "\r\n";
      if (lines.size() >= 64 * 1024) {
        out.Write(lines);
        lines.clear();
      }
    }
  }
  // The rest below the limit, which would otherwise be lost.
  out.Write(lines);
}

}  // namespace tq::report

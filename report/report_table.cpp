#include "report/report_table.h"

#include "report/report_text.h"

namespace tq::report {

std::string CsvField(std::string_view utf8, bool text) {
  std::string field;
  if (text && !utf8.empty() &&
      (utf8[0] == '=' || utf8[0] == '+' || utf8[0] == '-' || utf8[0] == '@' || utf8[0] == '\t' ||
       utf8[0] == '\r'))
    field += '\'';
  field.append(utf8);
  if (!text && field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void WriteTable(const ClassReport& report, WholeFile& out) {
  out.Write("\xEF\xBB\xBF");
  out.Write(
      "\"ученик\",\"дата\",\"примеров\",\"пар\",\"цифр\",\"минус\",\"знаков\",\"верно\","
      "\"процент\",\"секунд\",\"комментарий\",\"папка\"\r\n");
  std::vector<std::string> folders;
  for (const FolderState& f : report.folders) folders.push_back(CsvField(SafeUtf8(f.shown), true));
  std::string line;
  for (const Pupil& p : report.pupils) {
    const std::string name = CsvField(FromCore(p.name), true);
    for (const Drill& d : p.drills) {
      if (!d.Counts()) continue;
      line = name;
      line += ',';
      line += IsoDate(d.day);
      for (const double v : {d.problems, d.pairs, d.digits}) {
        line += ',';
        line += PlainNumber(v);
      }
      line += d.minus == 1 ? ",1," : ",0,";
      if (d.hasPlaces) line += PlainNumber(d.places);
      for (const double v : {d.correct, d.percent, d.seconds}) {
        line += ',';
        line += PlainNumber(v);
      }
      line += ',';
      line += CsvField(FromCore(p.TextOf(d)), true);
      line += ',';
      line += folders[d.folder];
      line += "\r\n";
      out.Write(line);
    }
  }
}

}  // namespace tq::report

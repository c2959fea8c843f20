#include "report/report_table.h"

#include "report/in_order.h"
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
  // Each pupil's lines are made on a thread of their own, several pupils at a time, and written
  // in order.
  const size_t threads = ReportThreads();
  std::vector<std::string> lines(threads);
  InOrder(
      report.pupils.size(), threads,
      [&](size_t i) {
        const Pupil& p = report.pupils[i];
        std::string& line = lines[i % threads];
        line.reserve(p.drills.size() * 100 + p.texts.size());  // room for all at once
        const std::string name = CsvField(FromCore(p.name), true);
        for (const Drill& d : p.drills) {
          if (!d.Counts()) continue;
          line += name;
          line += ',';
          AppendIsoDate(line, d.day);
          for (const float v : {d.problems, d.pairs, d.digits}) {
            line += ',';
            AppendPlainNumber(line, v);
          }
          line += d.minus == 1 ? ",1," : ",0,";
          if (d.hasPlaces) AppendPlainNumber(line, d.places);
          for (const float v : {d.correct, d.percent, d.seconds}) {
            line += ',';
            AppendPlainNumber(line, v);
          }
          line += ',';
          line += CsvField(p.TextOf(d), true);
          line += ',';
          line += folders[d.folder];
          line += "\r\n";
        }
      },
      [&](size_t i) {
        out.Write(lines[i % threads]);
        lines[i % threads].clear();
      });
}

}  // namespace tq::report

#include "report/report_table.h"

#include <algorithm>

#include "report/in_order.h"
#include "report/report_text.h"

namespace tq::report {

namespace {

bool LooksLikeFormula(std::string_view utf8) {
  return !utf8.empty() && (utf8[0] == '=' || utf8[0] == '+' || utf8[0] == '-' || utf8[0] == '@' ||
                           utf8[0] == '\t' || utf8[0] == '\r');
}

// A text field, always quoted, its quotes doubled.
void PutText(TextWriter& out, std::string_view utf8) {
  out.Char('"');
  if (LooksLikeFormula(utf8)) out.Char('\'');
  size_t from = 0;
  for (size_t quote; (quote = utf8.find('"', from)) != std::string_view::npos; from = quote + 1) {
    out.Text(utf8.substr(from, quote + 1 - from));
    out.Char('"');
  }
  out.Text(utf8.substr(from));
  out.Char('"');
}

}  // namespace

std::string CsvField(std::string_view utf8, bool text) {
  std::string field;
  if (text) {
    TextWriter out(field);
    PutText(out, utf8);
    out.Flush();
    return field;
  }
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  field = "\"";
  for (const char c : utf8) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

TableLines::TableLines(const ClassReport& report) {
  for (const FolderState& f : report.folders) folders_.push_back(CsvField(SafeUtf8(f.shown), true));
}

std::string_view TableLines::Heading() {
  return "\xEF\xBB\xBF"
         "\"ученик\",\"дата\",\"примеров\",\"пар\",\"цифр\",\"минус\",\"знаков\",\"верно\","
         "\"процент\",\"секунд\",\"комментарий\",\"папка\"\r\n";
}

void TableLines::Append(const Pupil& p, size_t begin, size_t end, std::string& out) const {
  const std::string name = CsvField(FromCore(p.name), true) + ",";
  TextWriter w(out);
  for (size_t k = begin; k < end; ++k) {
    const Drill& d = p.drills[k];
    if (!d.Counts()) continue;
    w.Text(name);
    w.IsoDate(d.day);
    for (const float v : {d.problems, d.pairs, d.digits}) {
      w.Char(',');
      w.PlainNumber(v);
    }
    w.Text(d.minus == 1 ? ",1," : ",0,");
    if (d.hasPlaces) w.PlainNumber(d.places);
    for (const float v : {d.correct, d.percent, d.seconds}) {
      w.Char(',');
      w.PlainNumber(v);
    }
    w.Char(',');
    PutText(w, p.TextOf(d));
    w.Char(',');
    w.Text(folders_[d.folder]);
    w.Text("\r\n");
  }
}

void WriteTable(const ClassReport& report, WholeFile& out) {
  const TableLines table(report);
  out.Write(TableLines::Heading());
  // The lines are made a run of drills at a time, several runs at once, and written in order.
  const std::vector<DrillRun> runs = DrillRuns(report, kRunDrills);
  // Half the helpers of the page, which is written beside it and costs about three times as
  // much to make.
  const size_t threads = std::max<size_t>(1, ReportThreads() / 2), slots = kRunSlots * threads;
  // Each slot's room made once, as the page's are.
  std::vector<std::string> lines(slots);
  for (std::string& line : lines) line.reserve(kRunDrills * 200);
  InOrder(
      runs.size(), threads, slots,
      [&](size_t i) {
        table.Append(report.pupils[runs[i].pupil], runs[i].begin, runs[i].end, lines[i % slots]);
      },
      [&](size_t i) {
        out.Write(lines[i % slots]);
        lines[i % slots].clear();
      });
}

}  // namespace tq::report

#include "report/report_page.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "report/in_order.h"
#include "report/report_text.h"

namespace tq::report {
namespace {

constexpr size_t kSparkDrills = 30;
constexpr size_t kPartBytes = 192 * 1024;  // room for a run of rows and a pupil's charts

constexpr const char* kStyle = R"CSS(
*{box-sizing:border-box}
body{font:14px/1.4 "DejaVu Sans",Verdana,Arial,sans-serif;color:#1d2430;background:#fff;
 margin:0 auto;padding:20px 24px;max-width:1280px}
h1{font-size:24px;margin:0 0 6px}
h2{font-size:19px;margin:28px 0 8px;padding-bottom:3px;border-bottom:2px solid #2f5fb3}
h3{font-size:15px;margin:14px 0 4px}
p{margin:4px 0}
.meta{color:#3a4558}
.meta b{color:#1d2430}
.notes{border:1px solid #d9a400;background:#fff8e0;padding:6px 12px;margin:12px 0}
.notes ul{margin:4px 0;padding-left:20px}
table{border-collapse:collapse;width:100%;margin:6px 0}
th,td{border:1px solid #b8c0cc;padding:3px 6px;text-align:right;vertical-align:middle}
th{background:#e9eef7;font-weight:600;font-size:12px}
.t{text-align:left}
table.class td{white-space:nowrap}
table.class td.set{white-space:normal;font-size:12px}
table.rows{font-size:12px}
table.rows td:nth-child(12){text-align:left;white-space:pre-wrap;overflow-wrap:anywhere}
table.rows td:nth-child(13){text-align:left}
tr.bad td{background:#fbe3e3;color:#7a1616}
tr.bad td.line{text-align:left;font-family:"DejaVu Sans Mono",monospace;overflow-wrap:anywhere}
.mark{font-size:11px;color:#7a1616}
.night{font-size:11px;color:#5a4a9a}
a{color:#2f5fb3}
svg{display:block}
svg.chart{width:100%;height:auto;max-width:1232px}
svg .grid{stroke:#dde2ea;stroke-width:1}
svg .axis{stroke:#8a94a6;stroke-width:1}
svg text{font:11px "DejaVu Sans",Verdana,sans-serif;fill:#3a4558}
svg .pct{stroke:#2f7d32;fill:none;stroke-width:2}
svg .spp{stroke:#b35a00;fill:none;stroke-width:2}
svg .dot-pct{fill:#2f7d32}
svg .dot-spp{fill:#b35a00}
svg .bar{fill:#5b8fd9}
svg .bar0{fill:#d95b5b}
section.pupil{margin-top:18px}
.charts{display:grid;grid-template-columns:1fr 1fr;gap:12px}
@page{size:A4 landscape;margin:10mm}
@media print{
 body{max-width:none;padding:0;font-size:10pt}
 section.pupil{break-before:page}
 thead{display:table-header-group}
 tr,svg{break-inside:avoid}
 a{color:inherit;text-decoration:none}
}
)CSS";

// The folders as the page names them.
std::string FolderName(const ClassReport& report, uint16_t folder) {
  return SafeUtf8(report.folders[folder].shown);
}

std::string Optional(const std::optional<double>& v, int places) {
  return v ? RussianNumber(*v, places) : std::string("—");
}

std::string PupilAnchor(const Pupil& p) { return "p-" + p.name; }

// The settings of a drill: digits, pairs, minus, division with places.
std::string SettingsText(const Drill& d) {
  std::string text = "цифр " + RussianNumber(d.digits, 6) + ", пар " + RussianNumber(d.pairs, 6);
  text += d.minus == 1 ? ", минус" : ", без минуса";
  text += d.hasPlaces ? ", деление (знаков " + RussianNumber(d.places, 6) + ")" : ", без деления";
  return text;
}

std::string FaultText(const Drill& d) {
  static const char* const kCells[] = {"дата",    "примеров", "пар",        "цифр",
                                       "минус",   "деление",  "из",         "верно",
                                       "процент", "время",    "комментарий"};
  switch (d.fault) {
    case RowFault::None: return {};
    case RowFault::NotARow: return "не строка результатов";
    case RowFault::CutShort: return "строка оборвана";
    case RowFault::CellCount:
      return "ячеек " + std::to_string(d.faultCell) + " вместо 11 (строка оборвана или изменена)";
    case RowFault::Date: return "ячейка 1 (дата) не читается как дата";
    case RowFault::NotANumber: {
      const size_t i = d.faultCell >= 1 && d.faultCell <= 11 ? d.faultCell - 1 : 0;
      return "ячейка " + std::to_string(d.faultCell) + " (" + kCells[i] + ") не читается";
    }
  }
  return {};
}

// A coordinate of a chart, to a tenth of a unit, written from whole tenths: charts of long
// cards have thousands of them.
void PutCoord(TextWriter& out, double v) {
  const double scaled = v * 10;
  const auto tenths = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
  if (tenths < 0) out.Char('-');
  const auto magnitude = static_cast<uint64_t>(tenths < 0 ? -tenths : tenths);
  out.Whole(magnitude / 10);
  if (magnitude % 10 != 0) {
    out.Char('.');
    out.Char(static_cast<char>('0' + magnitude % 10));
  }
}

std::string Coord(double v) {
  std::string text;
  TextWriter out(text);
  PutCoord(out, v);
  out.Flush();
  return text;
}

struct Point {
  size_t index;
  double value;
};

// A "nice" top for an axis: 1, 2 or 5 times a power of ten at or above `value`.
double NiceTop(double value) {
  if (!(value > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= value) return step * power;
  return 10 * power;
}

// A chart of one value drill by drill: a line through the drills that have it, the drills
// along the bottom with dates, the values up the side.
void LineChart(std::string& out, const std::string& title, const std::vector<Point>& points,
               size_t drills, const std::vector<int32_t>& days, double top, const char* unit,
               const char* cls) {
  constexpr double kW = 600, kH = 230, kLeft = 46, kRight = 12, kTop = 14, kBottom = 34;
  const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
  auto x = [&](size_t i) {
    return kLeft + plotW * (static_cast<double>(i) + 0.5) /
                       static_cast<double>(std::max<size_t>(drills, 1));
  };
  auto y = [&](double v) { return kTop + plotH * (1 - std::clamp(v / top, 0.0, 1.0)); };
  const std::string left = Coord(kLeft), right = Coord(kW - kRight), bottom = Coord(kTop + plotH);
  out += "<svg class=\"chart\" viewBox=\"0 0 " + Coord(kW) + " " + Coord(kH) +
         "\" role=\"img\" aria-label=\"" + Html(title) + "\" data-points=\"" +
         std::to_string(points.size()) + "\"><title>" + Html(title) + "</title>";
  for (int g = 0; g <= 4; ++g) {
    const double v = top * g / 4;
    const std::string yy = Coord(y(v));
    out += "<line class=\"grid\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"" + yy + "\" y2=\"" +
           yy + "\"/>";
    out += "<text x=\"" + Coord(kLeft - 6) + "\" y=\"" + yy + "\" dy=\"4\" text-anchor=\"end\">" +
           RussianNumber(v, 2) + unit + "</text>";
  }
  out += "<line class=\"axis\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"" + bottom +
         "\" y2=\"" + bottom + "\"/>";
  // Dates under at most seven drills, spread evenly.
  if (drills > 0) {
    const size_t labels = std::min<size_t>(drills, 7);
    size_t lastIndex = static_cast<size_t>(-1);
    for (size_t k = 0; k < labels; ++k) {
      const size_t i = labels == 1 ? 0 : k * (drills - 1) / (labels - 1);
      if (i == lastIndex) continue;
      lastIndex = i;
      // The first and the last date stand inside the chart's edges.
      const char* anchor = labels > 1 && k == 0            ? "start"
                           : labels > 1 && k + 1 == labels ? "end"
                                                           : "middle";
      const double at = labels > 1 && k == 0            ? kLeft
                        : labels > 1 && k + 1 == labels ? kW - kRight
                                                        : x(i);
      out += "<text x=\"" + Coord(at) + "\" y=\"" + Coord(kTop + plotH + 16) + "\" text-anchor=\"" +
             anchor + "\">" + ShortDate(days[i]) + "</text>";
    }
  }
  if (!points.empty()) {
    TextWriter w(out);
    w.Text("<polyline class=\"");
    w.Text(cls);
    w.Text("\" points=\"");
    // With more drills than units across, a line's points are written to the whole unit (about
    // a pixel of the chart as shown): a tenth would be finer than the line drawn through them.
    const bool dense = static_cast<double>(drills) > plotW;
    auto coord = [&](double v) {
      if (dense && v >= 0)
        w.Whole(static_cast<uint64_t>(v + 0.5));
      else
        PutCoord(w, v);
    };
    for (size_t k = 0; k < points.size(); ++k) {
      if (k > 0) w.Char(' ');
      coord(x(points[k].index));
      w.Char(',');
      coord(y(points[k].value));
    }
    w.Text("\"/>");
    if (points.size() <= 60) {
      for (const Point& p : points) {
        w.Text("<circle class=\"dot-");
        w.Text(cls);
        w.Text("\" r=\"3\" cx=\"");
        PutCoord(w, x(p.index));
        w.Text("\" cy=\"");
        PutCoord(w, y(p.value));
        w.Text("\"/>");
      }
    }
  } else {
    out += "<text x=\"" + Coord(kLeft + plotW / 2) + "\" y=\"" + Coord(kTop + plotH / 2) +
           "\" text-anchor=\"middle\">нет занятий для графика</text>";
  }
  out += "</svg>";
}

// The percentage of the last 30 drills that count, one bar each.
void Sparkline(std::string& out, const Pupil& p) {
  std::vector<double> values;
  for (auto it = p.drills.rbegin(); it != p.drills.rend() && values.size() < kSparkDrills; ++it)
    if (it->Counts()) values.push_back(it->percent);
  std::reverse(values.begin(), values.end());
  out +=
      "<svg class=\"spark\" width=\"152\" height=\"30\" viewBox=\"0 0 152 30\" role=\"img\" "
      "aria-label=\"процент верных, последние занятия\" data-bars=\"" +
      std::to_string(values.size()) +
      "\"><title>процент верных, последние занятия: " + std::to_string(values.size()) + "</title>";
  out += "<line class=\"axis\" x1=\"0\" x2=\"152\" y1=\"29.5\" y2=\"29.5\"/>";
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = std::clamp(values[i], 0.0, 100.0);
    const double h = std::max(1.0, 28 * v / 100);
    out += "<rect class=\"" + std::string(v == 0 ? "bar0" : "bar") + "\" x=\"" +
           std::to_string(1 + i * 5) + "\" width=\"4\" y=\"" + Coord(29 - h) + "\" height=\"" +
           Coord(h) + "\"/>";
  }
  out += "</svg>";
}

void Heading(std::string& out, const ClassReport& report, int32_t today) {
  out += "<h1>Итоги класса</h1><p class=\"meta\">";
  out += report.folders.size() == 1 ? "Папка: " : "Папки: ";
  for (size_t f = 0; f < report.folders.size(); ++f) {
    if (f > 0) out += ", ";
    out += "<b>" + Html(FolderName(report, static_cast<uint16_t>(f))) + "</b>";
  }
  out += "</p><p class=\"meta\">Дата: <b id=\"date\">" + RussianDate(today) +
         "</b> · Учеников: <b id=\"pupils\">" + std::to_string(report.pupils.size()) +
         "</b> · Занятий: <b id=\"drills\">" + std::to_string(report.DrillCount()) +
         "</b> · Странных карточек: <b id=\"strange\">" + std::to_string(report.strange.size()) +
         "</b></p>";
}

void Notes(std::string& out, const ClassReport& report) {
  std::vector<std::string> notes;
  for (const FolderState& f : report.folders)
    if (!f.readable)
      notes.push_back("Папку <b>" + Html(SafeUtf8(f.shown)) +
                      "</b> не удалось прочитать: " + Html(ErrorText(f.error)) + ".");
  for (const StrangeCard& s : report.strange) {
    std::string reason;
    switch (s.reason) {
      case StrangeCard::Reason::NoSignature:
        reason = s.size == 0 ? "файл пуст" : "строка 2 — не подпись карточки";
        break;
      case StrangeCard::Reason::NotAFile:
        reason = "это не файл (папка, канал или устройство), не открывался";
        break;
      case StrangeCard::Reason::TooLarge:
        reason = "слишком большой (" + RussianNumber(static_cast<double>(s.size) / 1048576, 1) +
                 " МБ, больше " + std::to_string(kMaxCardBytes / 1048576) + " МБ), не читался";
        break;
      case StrangeCard::Reason::Unreadable:
        reason = "не удалось прочитать: " + ErrorText(s.error);
        break;
    }
    notes.push_back("Странная карточка <b>" + Html(FolderName(report, s.folder)) + "/" +
                    Html(SafeUtf8(s.fileName)) + "</b>: " + Html(reason) + "; не учтена.");
  }
  for (const LeftOverCopy& c : report.leftOverCopies)
    notes.push_back("Прерванное занятие: осталась копия <b>" + Html(FolderName(report, c.folder)) +
                    "/" + Html(SafeUtf8(c.fileName)) +
                    "</b>; следующее занятие ученика восстановит карточку из неё.");
  for (const std::string& open : report.openCards)
    notes.push_back("Карточка <b>" + Html(SafeUtf8(open)) +
                    "</b> не закрыта (занятие идёт или было прервано); её строки учтены.");
  if (notes.empty()) return;
  out += "<div class=\"notes\" id=\"notes\"><b>Замечания</b><ul>";
  for (const std::string& n : notes) out += "<li>" + n + "</li>";
  out += "</ul></div>";
}

void ClassTable(std::string& out, const ClassReport& report,
                const std::vector<PupilFigures>& figures) {
  out +=
      "<h2>Класс</h2><table class=\"class\" id=\"class\"><thead><tr>"
      "<th class=\"t\">Ученик</th><th>Занятий</th><th>Первое</th><th>Последнее</th>"
      "<th>Примеров</th><th>Верно</th><th>Средний %</th><th>% за 10 последних</th>"
      "<th>Лучший %</th><th>Сек. на пример (10 последних)</th>"
      "<th class=\"t\">Настройки последнего</th><th class=\"t\">% за 30 последних</th>"
      "</tr></thead><tbody>";
  for (size_t i = 0; i < report.pupils.size(); ++i) {
    const Pupil& p = report.pupils[i];
    const PupilFigures& f = figures[i];
    out += "<tr><td class=\"t\"><a href=\"#" + PupilAnchor(p) + "\">" + Html(FromCore(p.name)) +
           "</a></td><td>" + std::to_string(f.drills) + "</td><td>" +
           (f.firstDay ? RussianDate(*f.firstDay) : "—") + "</td><td>" +
           (f.lastDay ? RussianDate(*f.lastDay) : "—") + "</td><td>" +
           RussianNumber(f.problems, 6) + "</td><td>" + RussianNumber(f.correct, 6) + "</td><td>" +
           Optional(f.meanPercent, 1) + "</td><td>" + Optional(f.meanPercentLast10, 1) +
           "</td><td>" + Optional(f.bestPercent, 1) + "</td><td>" +
           Optional(f.secondsPerProblemLast10, 1) + "</td><td class=\"t set\">" +
           (f.last ? SettingsText(*f.last) : "—") + "</td><td class=\"t\">";
    Sparkline(out, p);
    out += "</td></tr>";
  }
  out += "</tbody></table>";
}

// The start of a pupil's section: its heading, the two charts and the head of its table of rows.
void SectionHead(std::string& out, const ClassReport& report, const Pupil& p,
                 const PupilFigures& f) {
  const std::string name = Html(FromCore(p.name));
  out += "<section class=\"pupil\" id=\"" + PupilAnchor(p) + "\"><h2>" + name + "</h2><p>";
  out += p.folders.size() == 1 ? "Папка: " : "Папки: ";
  for (size_t k = 0; k < p.folders.size(); ++k) {
    if (k > 0) out += ", ";
    out += Html(FolderName(report, p.folders[k]));
  }
  out += ". Занятий: " + std::to_string(f.drills);
  if (f.faulty > 0) out += "; строк с ошибкой (не учтены): " + std::to_string(f.faulty);
  out += ".</p>";

  std::vector<Point> percent, pace;
  std::vector<int32_t> days;
  size_t index = 0;
  for (const Drill& d : p.drills) {
    if (!d.Counts()) continue;
    percent.push_back({index, d.percent});
    if (const auto spp = SecondsPerProblem(d)) pace.push_back({index, *spp});
    days.push_back(d.day);
    ++index;
  }
  double paceTop = 0;
  for (const Point& pt : pace) paceTop = std::max(paceTop, pt.value);
  out += "<div class=\"charts\"><div><h3>Процент верных, занятие за занятием</h3>";
  LineChart(out, name + ": процент верных", percent, index, days, 100, "%", "pct");
  out += "</div><div><h3>Секунд на пример, занятие за занятием</h3>";
  LineChart(out, name + ": секунд на пример", pace, index, days, NiceTop(paceTop), "", "spp");
  out += "</div></div>";

  const bool manyFolders = report.folders.size() > 1;
  out +=
      "<table class=\"rows\"><thead><tr><th>№</th><th>Дата</th><th>Примеров</th><th>Пар</th>"
      "<th>Цифр</th><th>Минус</th><th>Деление, знаков</th><th>Верно</th><th>%</th>"
      "<th>Секунд</th><th>Сек. на пример</th><th class=\"t\">Комментарий</th>";
  if (manyFolders) out += "<th class=\"t\">Папка</th>";
  out += "</tr></thead><tbody>";
}

// Drills [begin, end) of a pupil's table of rows.
void SectionRows(std::string& out, const ClassReport& report, const Pupil& p, size_t begin,
                 size_t end) {
  const bool manyFolders = report.folders.size() > 1;
  const int columns = manyFolders ? 13 : 12;
  std::vector<std::string> folderCells;
  for (const FolderState& folder : report.folders)
    folderCells.push_back("<td>" + Html(SafeUtf8(folder.shown)));
  // Rows close no cell nor row, as HTML allows, and their cells carry no class (the style
  // picks the columns by place): long cards make long tables.
  TextWriter w(out);
  // Drills that count are numbered from 1.
  auto number = static_cast<size_t>(std::count_if(p.drills.begin(),
                                                  p.drills.begin() + static_cast<ptrdiff_t>(begin),
                                                  [](const Drill& d) { return d.Counts(); }));
  for (size_t k = begin; k < end; ++k) {
    const Drill& d = p.drills[k];
    if (!d.Counts()) {
      w.Text("<tr class=\"bad\"><td>—<td colspan=\"" + std::to_string(columns - 1) +
             "\" class=\"line\"><span class=\"mark\">⚠ не учтена: " + Html(FaultText(d)) +
             "</span><br>");
      w.Html(p.TextOf(d));
      w.Char('\n');
      continue;
    }
    w.Text("<tr><td>");
    w.Whole(++number);
    w.Text("<td>");
    w.RussianDate(d.day);
    for (const float v : {d.problems, d.pairs, d.digits}) {
      w.Text("<td>");
      w.RussianNumber(v, 6);
    }
    w.Text(d.minus == 1 ? "<td>да<td>" : "<td>нет<td>");
    if (d.hasPlaces)
      w.RussianNumber(d.places, 6);
    else
      w.Text("—");
    for (const float v : {d.correct, d.percent, d.seconds}) {
      w.Text("<td>");
      w.RussianNumber(v, 6);
    }
    if (d.pastMidnight) w.Text(" <span class=\"night\">(через полночь)</span>");
    w.Text("<td>");
    if (const auto spp = SecondsPerProblem(d))
      w.RussianNumber(*spp, 1);
    else
      w.Text("—");
    w.Text("<td>");
    w.Html(p.TextOf(d));
    if (manyFolders) w.Text(folderCells[d.folder]);
    w.Char('\n');
  }
  w.Flush();
}

constexpr std::string_view kSectionEnd = "</tbody></table></section>";

// The page's beginning: its head, the heading, the notes and the class table.
std::string PageStart(const ClassReport& report, int32_t today) {
  std::string chunk;
  chunk.reserve(1 << 17);
  chunk +=
      "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Итоги класса</title><style>";
  chunk += kStyle;
  chunk += "</style></head><body>";
  Heading(chunk, report, today);
  Notes(chunk, report);
  if (report.pupils.empty()) {
    chunk += "<p>В папках нет карточек учеников.</p>";
    return chunk;
  }
  std::vector<PupilFigures> figures;
  figures.reserve(report.pupils.size());
  for (const Pupil& p : report.pupils) figures.push_back(FiguresOf(p));
  ClassTable(chunk, report, figures);
  return chunk;
}

}  // namespace

void WritePage(const ClassReport& report, int32_t today, WholeFile& out) {
  // The pupils' sections are made a few hundred rows at a time, several pieces at once, and
  // written in order: a piece's buffer stays small, and the writing keeps pace. The page's
  // beginning is made while the first pieces are: it needs every pupil's figures.
  const std::vector<DrillRun> runs = DrillRuns(report, kRunDrills);
  const size_t threads = ReportThreads(), slots = kRunSlots * threads;
  // Each slot's room made once, enough for a run of rows and, in a pupil's first, the charts
  // of a few thousand drills: a buffer that grows is moved, and handing its old room back to
  // the system stops every thread of the process for a moment. Room not written takes no
  // memory.
  std::vector<std::string> parts(slots);
  for (std::string& part : parts) part.reserve(kPartBytes);
  InOrder(
      runs.size(), threads, slots,
      [&](size_t i) {
        const DrillRun& run = runs[i];
        const Pupil& p = report.pupils[run.pupil];
        std::string& part = parts[i % slots];
        if (run.begin == 0) SectionHead(part, report, p, FiguresOf(p));
        SectionRows(part, report, p, run.begin, run.end);
        if (run.end == p.drills.size()) part += kSectionEnd;
      },
      [&](size_t i) {
        if (i == 0) out.Write(PageStart(report, today));
        out.Write(parts[i % slots]);
        parts[i % slots].clear();
      });
  if (runs.empty()) out.Write(PageStart(report, today));
  out.Write("</body></html>\n");
}

}  // namespace tq::report

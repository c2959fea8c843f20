/*
 * Builds the class report as one HTML page in UTF-8, with its charts drawn as inline SVG. The page
 * is made in pieces: the head with the notes and the class table, then one section for each pupil,
 * each handed to the writer as soon as it is built. The helpers return pieces of markup as strings
 * and keep no state between calls. Several of them find a pupil's place from its address in
 * report.pupils, so they must be given the element of that vector and not a copy. The links of the
 * class table and the ids of the sections come from one anchor function, which keeps them
 * matching.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/pupil_mistakes.h"
#include "report/report_text.h"

namespace tq::report {
namespace {

// Sparkline gives each bar 5 units starting from 1, so the 30th starts at 1 + 29 * 5 = 146 and
// ends at 150, inside its 152-unit box. More drills would need a wider box, and the column heading
// that says 30 would have to change too.
constexpr size_t kSparkDrills = 30;
// How many skipped folders of one kind the notes name before they count the rest.
constexpr size_t kFoldersNamed = 20;
// Settings marks up to this many are drawn one by one, each with its settings as a hint.
constexpr size_t kTitledMarks = 30;
// In units of the chart's viewBox, not pixels, since the style stretches the chart to its column.
// The left margin holds the numbers of the value axis and the bottom one the dates.
constexpr double kW = 600, kH = 230, kLeft = 46, kRight = 12, kTop = 14, kBottom = 34;
// 542 by 182 units: the plot runs from x 46 to 588 and from y 14 down to 196.
constexpr double kPlotW = kW - kLeft - kRight, kPlotH = kH - kTop - kBottom;

// A pupil's section is laid out only once it comes into view (content-visibility), so that a
// browser shows the top of a long page at once.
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
table.rows,table.bysettings{font-size:12px}
table.bysettings{width:auto}
table.wrong{font-size:12px;width:auto}
table.rows td:nth-child(12){text-align:left;white-space:pre-wrap;overflow-wrap:anywhere}
table.rows td:nth-child(13){text-align:left}
tr.bad td{background:#fbe3e3;color:#7a1616}
tr.bad td.line{text-align:left;font-family:"DejaVu Sans Mono",monospace;overflow-wrap:anywhere}
.mark{font-size:11px;color:#7a1616}
.night{font-size:11px;color:#5a4a9a}
.more{color:#3a4558;font-size:12px}
a{color:#2f5fb3}
svg{display:block}
svg.chart{width:100%;height:auto;max-width:1232px}
svg .grid{stroke:#dde2ea;stroke-width:1}
svg .axis{stroke:#8a94a6;stroke-width:1}
svg .setmark{stroke:#8e44ad;stroke-width:1.5;stroke-dasharray:4 3}
svg text{font:11px "DejaVu Sans",Verdana,sans-serif;fill:#3a4558}
svg .pct{stroke:#2f7d32;fill:none;stroke-width:2}
svg .spp{stroke:#b35a00;fill:none;stroke-width:2}
svg .dot-pct{fill:#2f7d32}
svg .dot-spp{fill:#b35a00}
svg .bar{fill:#5b8fd9}
svg .bar0{fill:#d95b5b}
.legend{font-size:12px;color:#3a4558}
.legend i{display:inline-block;width:18px;border-top:2px dashed #8e44ad;vertical-align:middle}
section.pupil{margin-top:18px;content-visibility:auto;contain-intrinsic-size:auto 2400px}
.charts{display:grid;grid-template-columns:1fr 1fr;gap:12px}
@page{size:A4 landscape;margin:10mm}
@media print{
 body{max-width:none;padding:0;font-size:9pt}
 h1{font-size:15pt;margin:0}
 h2{font-size:12pt;margin:6px 0 4px}
 .notes{padding:2px 8px;margin:4px 0;font-size:8pt}
 table.class th,table.class td{padding:1px 4px;font-size:7.5pt;line-height:1.2}
 table.class td.set{white-space:nowrap;font-size:7pt}
 table.class svg.spark{width:114px;height:12px}
 section.pupil{break-before:page;margin-top:0}
 div.mistakes{break-before:page}
 thead{display:table-header-group}
 tr,svg{break-inside:avoid}
 a{color:inherit;text-decoration:none}
}
)CSS";

// A missing figure is shown as a dash, so that it cannot be taken for a zero.
std::string Optional(const std::optional<double>& v, int places) {
  return v ? RussianNumber(*v, places) : std::string("—");
}

// Whether another pupil of the class signed in under the same name (in another login's folder):
// the pupils are in order of name, so such a pupil stands next to this one.
bool NameShared(const ClassReport& report, const Pupil& p) {
  // The index comes from the address, so `p` must be an element of report.pupils itself; for a
  // copy the subtraction would be meaningless.
  const size_t k = static_cast<size_t>(&p - report.pupils.data());
  return (k > 0 && report.pupils[k - 1].name == p.name) ||
         (k + 1 < report.pupils.size() && report.pupils[k + 1].name == p.name);
}

// The result starts with "p-" in both cases, and Section cuts exactly those two characters off to
// build other ids. A name "ivan" held by one pupil gives "p-ivan"; shared, with the login "a", it
// gives "p-ivan@a".
std::string PupilAnchor(const ClassReport& report, const Pupil& p) {
  return NameShared(report, p) ? "p-" + p.name + "@" + p.login : "p-" + p.name;
}

// The pupil's name, and the login beside it where another login's pupil has the same name.
std::string PupilName(const ClassReport& report, const Pupil& p) {
  std::string shown = Html(FromCore(p.name));
  if (NameShared(report, p))
    shown += " <span class=\"login\">(" + Html(SafeUtf8(p.login)) + ")</span>";
  return shown;
}

// `folder` is an index into report.folders and is not checked, so the caller must pass one in
// range.
std::string FolderName(const ClassReport& report, uint16_t folder) {
  return Html(SafeUtf8(report.folders[folder].shown));
}

// The same wording serves the class table, the hints on the chart marks and the table by settings,
// so equal settings read alike everywhere on the page. The decimal places are named only when
// division is on.
std::string SettingsText(const DrillSettings& s) {
  std::string text = "цифр " + RussianNumber(s.digits, 6) + ", пар " + RussianNumber(s.pairs, 6);
  text += s.minus ? ", минус" : ", без минуса";
  text += s.division ? ", деление (знаков " + RussianNumber(s.places, 6) + ")" : ", без деления";
  return text;
}

// faultCell counts from 1, hence the subtraction when the name is looked up; outside 1 to 11 the
// text falls back to the bare word for a cell. For CellCount the same field is not a position but
// the number of cells found in the row.
std::string FaultText(const Drill& d) {
  static const char* const kCells[] = {"дата",    "примеров", "пар",        "цифр",
                                       "минус",   "деление",  "из",         "верно",
                                       "процент", "время",    "комментарий"};
  const std::string cell =
      d.faultCell >= 1 && d.faultCell <= 11
          ? "ячейка " + std::to_string(d.faultCell) + " (" + kCells[d.faultCell - 1] + ")"
          : "ячейка";
  switch (d.fault) {
    case RowFault::None: return {};
    case RowFault::NotARow: return "не строка результатов";
    case RowFault::CutShort: return "строка оборвана";
    case RowFault::CellCount:
      return "ячеек " + std::to_string(d.faultCell) + " вместо 11 (строка оборвана или изменена)";
    case RowFault::Date: return "ячейка 1 (дата) не читается как дата";
    case RowFault::NotANumber: return cell + " не читается";
    case RowFault::OutOfRange: return cell + ": такого числа в карточке не бывает";
  }
  return {};
}

// A coordinate of a chart, to a tenth of a unit: "181.5", "14".
std::string C(double v) {
  // Working in whole tenths keeps the rounding in one place: 181.46 becomes 1815 tenths and is
  // written "181.5", while 14 becomes 140 and loses its fraction. The decimal sign is a point, as
  // SVG requires.
  const long long tenths = std::llround(v * 10);
  std::string text = PlainNumber(static_cast<double>(tenths / 10));
  // Between -0.9 and -0.1 the division by ten gives 0 and drops the sign, so it is put back here:
  // -4 tenths would otherwise come out as "0.4".
  if (tenths < 0 && tenths > -10) text = "-" + text;
  if (tenths % 10 != 0) text += "." + std::to_string(std::llabs(tenths % 10));
  return text;
}

// A "nice" top for an axis: 1, 2 or 5 times a power of ten at or above `value`.
double NiceTop(double value) {
  // Written as a negation so that NaN is caught along with zero and negative values. The result is
  // then 1, which keeps ChartY from dividing by zero.
  if (!(value > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  // For 23 the power is 10, and the steps 10 and 20 are too low, so the top is 50. For 3.7 the
  // power is 1 and the top is 5.
  for (const double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= value) return step * power;
  // Reached only if rounding in the logarithm leaves even ten times the power just below the
  // value.
  return 10 * power;
}

// `index` is the drill's place among the drills that count, the same numbering that `days` and
// `marks` use. It is not a position in the pupil's full list of rows.
struct Point {
  size_t index;
  double value;
};

// A chart of one value drill by drill over every drill that counts: a line through the drills
// that have the value (where more drills than units across share a unit, their mean), the
// dates along the bottom, the values up the side, and a dashed mark at each drill whose
// settings differ from the drill before.
std::string LineChart(const std::string& title, const std::vector<Point>& points, size_t drills,
                      const std::vector<int32_t>& days, const std::vector<size_t>& marks,
                      const std::vector<std::string>& markTitles, double top, const char* unit,
                      const char* cls) {
  // The data attributes carry the numbers of points and marks as given, before any of them are
  // merged for drawing.
  std::string out = "<svg class=\"chart\" viewBox=\"0 0 " + C(kW) + " " + C(kH) +
                    "\" role=\"img\" aria-label=\"" + Html(title) + "\" data-points=\"" +
                    std::to_string(points.size()) + "\" data-marks=\"" +
                    std::to_string(marks.size()) + "\"><title>" + Html(title) + "</title>";
  const std::string left = C(kLeft), right = C(kW - kRight), bottom = C(kTop + kPlotH);
  // Five lines at the quarters of the axis: 0, 25, 50, 75 and 100 for a top of 100. `top` must be
  // above zero, because ChartY divides by it.
  for (int g = 0; g <= 4; ++g) {
    const double v = top * g / 4;
    const std::string y = C(ChartY(v, top));
    out += "<line class=\"grid\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"" + y + "\" y2=\"" +
           y + "\"/><text x=\"" + C(kLeft - 6) + "\" y=\"" + y +
           "\" dy=\"4\" text-anchor=\"end\">" + RussianNumber(v, 2) + unit + "</text>";
  }
  out += "<line class=\"axis\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"" + bottom +
         "\" y2=\"" + bottom + "\"/>";
  if (marks.size() <= kTitledMarks) {
    // Each with the settings it brings, shown where the pointer rests on it.
    for (size_t k = 0; k < marks.size(); ++k) {
      // markTitles runs parallel to marks and must be at least as long.
      const std::string x = C(ChartX(marks[k], drills));
      out += "<line class=\"setmark\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + C(kTop) +
             "\" y2=\"" + bottom + "\"><title>" + Html(markTitles[k]) + "</title></line>";
    }
  } else {
    // Settings that change this often: one path, one stroke per unit across at most.
    out += "<path class=\"setmark\" d=\"";
    // No x rounds to -1, as the plot starts at 46, so the first mark is drawn whatever its place.
    long unitOf = -1;
    for (const size_t i : marks) {
      const double x = ChartX(i, drills);
      // The marks come in rising order, so those that share a unit follow one another and
      // comparing with the last one drawn is enough.
      if (std::lround(x) == unitOf) continue;
      unitOf = std::lround(x);
      out += "M" + C(x) + " " + C(kTop) + "V" + bottom;
    }
    out += "\"><title>смена настроек: " + std::to_string(marks.size()) + "</title></path>";
  }
  // Dates under at most seven drills, spread evenly; the first and the last inside the edges.
  const size_t labels = std::min<size_t>(drills, 7);
  for (size_t k = 0; k < labels; ++k) {
    // Whole-number division spreads the labels and still lands on both ends: 20 drills give the
    // indexes 0, 3, 6, 9, 12, 15 and 19. A single label is taken apart from the rest, since the
    // divisor would be zero. With no drills the loop does not run and `days` is not read.
    const size_t i = labels == 1 ? 0 : k * (drills - 1) / (labels - 1);
    // With a single label neither flag is set, so the date is centred under its only drill instead
    // of being pushed to an edge.
    const bool first = labels > 1 && k == 0, last = labels > 1 && k + 1 == labels;
    out += "<text x=\"" +
           C(first  ? kLeft
             : last ? kW - kRight
                    : ChartX(i, drills)) +
           "\" y=\"" + C(kTop + kPlotH + 16) + "\" text-anchor=\"" +
           (first  ? "start"
            : last ? "end"
                   : "middle") +
           "\">" + ShortDate(days[i]) + "</text>";
  }
  // The grid, the marks and the dates are already in place by now, so a pupil with drills but no
  // values still gets a chart of the same size, with a message where the line would be. The return
  // has to close the svg element itself.
  if (points.empty()) {
    out += "<text x=\"" + C(kLeft + kPlotW / 2) + "\" y=\"" + C(kTop + kPlotH / 2) +
           "\" text-anchor=\"middle\">нет занятий для графика</text></svg>";
    return out;
  }
  // The points of one unit across, as their mean: the line is drawn at that width anyway.
  std::vector<std::pair<double, double>> drawn;
  // As with the marks, -1 matches no real unit, so the first point is put into `drawn` before the
  // merging branch can ask for its last element.
  long unitOf = -1;
  size_t inUnit = 0;
  for (const Point& p : points) {
    const double x = ChartX(p.index, drills), y = ChartY(p.value, top);
    const long unit = std::lround(x);
    // Up to 542 drills each have at least a unit of width, and then every point is kept. The test
    // is on the number of drills, not of points, because it is the drills that set the spacing.
    if (unit != unitOf || drills <= kPlotW) {
      drawn.emplace_back(x, y);
      unitOf = unit;
      inUnit = 1;
    } else {
      ++inUnit;
      auto& [mx, my] = drawn.back();
      // A running mean, which needs no list of the values merged: for 10, 20 and 60 it goes 10,
      // then 10 + 10 / 2 = 15, then 15 + 45 / 3 = 30. x is averaged in the same way, so the merged
      // point sits amid its drills.
      mx += (x - mx) / static_cast<double>(inUnit);
      my += (y - my) / static_cast<double>(inUnit);
    }
  }
  // `cls` picks the colours through the style sheet: "pct" stands for the line's class and, with
  // "dot-" before it, for the class of its dots.
  out += "<polyline class=\"" + std::string(cls) + "\" points=\"";
  for (size_t k = 0; k < drawn.size(); ++k)
    out += (k > 0 ? " " : "") + C(drawn[k].first) + "," + C(drawn[k].second);
  out += "\"/>";
  // Dots are 6 units wide. Sixty of them spread over the whole plot stand about 9 units apart,
  // while many more would run together and hide the line.
  if (drawn.size() <= 60)
    for (const auto& [x, y] : drawn)
      out += "<circle class=\"dot-" + std::string(cls) + "\" r=\"3\" cx=\"" + C(x) + "\" cy=\"" +
             C(y) + "\"/>";
  out += "</svg>";
  return out;
}

// The percentage of the last 30 drills that asked something, one bar each.
std::string Sparkline(const Pupil& p) {
  // Collected from the newest drill backwards, so rows without a score are passed over without
  // using up one of the 30 places; the reversal below then puts the newest bar on the right.
  std::vector<double> values;
  for (auto it = p.drills.rbegin(); it != p.drills.rend() && values.size() < kSparkDrills; ++it)
    if (it->Scored()) values.push_back(it->percent);
  std::reverse(values.begin(), values.end());
  std::string out =
      "<svg class=\"spark\" width=\"152\" height=\"30\" viewBox=\"0 0 152 30\" "
      "preserveAspectRatio=\"none\" role=\"img\" aria-label=\"процент верных, последние "
      "занятия\" data-bars=\"" +
      std::to_string(values.size()) +
      "\"><title>процент верных, последние занятия: " + std::to_string(values.size()) +
      "</title><line class=\"axis\" x1=\"0\" x2=\"152\" y1=\"29.5\" y2=\"29.5\"/>";
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = std::clamp(values[i], 0.0, 100.0);
    // 100 percent is 28 units high and the bars stand on y 29, so 50 percent is 14 units, from 15
    // to 29. The least height of 1 keeps a drill with nothing right visible, in a colour of its
    // own.
    const double h = std::max(1.0, 28 * v / 100);
    out += "<rect class=\"" + std::string(v == 0 ? "bar0" : "bar") + "\" x=\"" +
           std::to_string(1 + i * 5) + "\" width=\"4\" y=\"" + C(29 - h) + "\" height=\"" + C(h) +
           "\"/>";
  }
  return out + "</svg>";
}

// Returns markup, not plain text, so every name taken from the disk is made valid UTF-8 and
// escaped here, and the caller puts the result into the list as it is.
std::string NoteText(const ClassReport& report, const Note& n) {
  // Built before the kind is looked at, so n.folder must be a valid index into report.folders for
  // every note, even for those whose text does not use it.
  const std::string file =
      "<b>" + FolderName(report, n.folder) + "/" + Html(SafeUtf8(n.name)) + "</b>";
  switch (n.kind) {
    case Note::Kind::RepeatedFolder:
      return "Папка <b>" + Html(SafeUtf8(n.name)) +
             "</b> названа ещё раз (или это та же папка под другим именем): прочитана один раз.";
    case Note::Kind::SameCard:
      return "Карточка " + file + " — тот же файл, что " + Html(SafeUtf8(n.other)) +
             ": прочитана один раз.";
    case Note::Kind::NotAPupilName:
      return "Файл " + file + " пропущен: имя не имя ученика (от 1 до 12 латинских букв).";
    case Note::Kind::NoSignature:
      return "Странная карточка " + file + ": " +
             (n.size == 0 ? "файл пуст" : "строка 2 — не подпись карточки") + "; не учтена.";
    case Note::Kind::NotAFile:
      return "Странная карточка " + file +
             ": это не файл (папка, канал или устройство), не открывался; не учтена.";
    case Note::Kind::TooLarge:
      // Here `size` is in bytes, and 1048576 of them make one megabyte; the limit beside it is
      // converted the same way, in whole megabytes.
      return "Странная карточка " + file + ": слишком большой (" +
             RussianNumber(static_cast<double>(n.size) / 1048576, 1) + " МБ, больше " +
             std::to_string(kMaxCardBytes / 1048576) + " МБ), не читался; не учтена.";
    case Note::Kind::Unreadable:
      return "Странная карточка " + file + ": не удалось прочитать (" +
             Html(FileErrorText(n.error)) + "); не учтена.";
    case Note::Kind::LeftOverCopy:
      return "Прерванное занятие: осталась копия " + file +
             "; следующее занятие ученика восстановит карточку из неё.";
    case Note::Kind::OpenCard:
      return "Карточка " + file + " не закрыта (занятие идёт или было прервано); её строки учтены.";
    case Note::Kind::LinkOut:
      return "Карточка " + file +
             " — ссылка на файл другой папки (или никуда): не прочитана; карточка учитывается "
             "только в папке, где лежит.";
    case Note::Kind::LinkedFolder:
      return "Папка <b>" + Html(SafeUtf8(n.name)) + "</b> — ссылка: пропущена.";
    case Note::Kind::ForeignFolder:
      return "Папка <b>" + Html(SafeUtf8(n.name)) +
             "</b> принадлежит не пользователю, чьё имя носит: пропущена.";
    // For this kind `size` is the number of folders left unread, not a number of bytes.
    case Note::Kind::TooManyFolders:
      return "Папок больше " + std::to_string(kMostFolders) + ": ещё " + std::to_string(n.size) +
             " не прочитаны.";
  }
  return {};
}

// The pupil's mistakes read from the record of answers, when the report read them.
const PupilMistakes* MistakesOfPupil(const ClassReport& report, const Pupil& p) {
  // report.mistakes runs parallel to report.pupils. Null covers a report that read no records as
  // well as a pupil who has none, and callers treat both alike. The pointer leads into the report
  // and lasts only as long as its mistakes are left unchanged.
  if (!report.mistakes) return nullptr;
  const size_t i = static_cast<size_t>(&p - report.pupils.data());
  if (i >= report.mistakes->size() || !(*report.mistakes)[i]) return nullptr;
  return &*(*report.mistakes)[i];
}

std::string MostFrequentText(const ClassReport& report, const Pupil& p) {
  const PupilMistakes* m = MistakesOfPupil(report, p);
  // Having no record and having a record without a mistake are told apart: the first says so in
  // words, the second gives a dash.
  if (!m) return "нет записи";
  const auto kind = m->MostFrequent();
  return kind ? "<span data-kind=\"" + std::string(MistakeKindId(*kind)) + "\">" +
                    MistakeKindName(*kind) + "</span>"
              : "—";
}

std::string PageStart(const ClassReport& report, int32_t today) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  const std::string title = report.ownResults ? "Мои результаты" : "Итоги класса";
  out += title + "</title><style>";
  out += kStyle;
  out += "</style></head><body><h1>" + title + "</h1><p class=\"meta\">";
  out += report.folders.size() == 1 ? "Папка: " : "Папки: ";
  for (size_t f = 0; f < report.folders.size(); ++f)
    out += (f > 0 ? ", <b>" : "<b>") + FolderName(report, static_cast<uint16_t>(f)) + "</b>";
  out += "</p><p class=\"meta\">Дата: <b id=\"date\">" + RussianDate(today) +
         "</b> · Учеников: <b id=\"pupils\">" + std::to_string(report.pupils.size()) +
         "</b> · Занятий: <b id=\"drills\">" + std::to_string(report.DrillCount()) +
         "</b> · Странных карточек: <b id=\"strange\">" + std::to_string(report.StrangeCount()) +
         "</b></p>";
  // The lines are finished markup, in the order they will be shown. Folders that could not be read
  // come first, before anything from report.notes.
  std::vector<std::string> notes;
  for (const Folder& f : report.folders)
    if (f.error != FileError::None)
      notes.push_back("Папку <b>" + Html(SafeUtf8(f.shown)) +
                      "</b> не удалось прочитать: " + Html(FileErrorText(f.error)) + ".");
  // What was read once first, then the cards that do not count, the other files, the
  // interrupted drills; each group in the order the folders were read.
  auto group = [](const Note& n) {
    // Notes on folders as a whole sort ahead of the rest. The loop below relies on this negative
    // group to tell when the folders are over.
    if (n.kind == Note::Kind::LinkedFolder || n.kind == Note::Kind::ForeignFolder ||
        n.kind == Note::Kind::TooManyFolders)
      return -1;
    if (n.kind == Note::Kind::RepeatedFolder || n.kind == Note::Kind::SameCard) return 0;
    if (n.Strange()) return 1;
    if (n.kind == Note::Kind::NotAPupilName) return 2;
    return n.kind == Note::Kind::LeftOverCopy ? 3 : 4;
  };
  // Only pointers are sorted, since the report is const and must keep its own order. The sort has
  // to be stable, or the notes of one group would lose the order of reading.
  std::vector<const Note*> ordered;
  for (const Note& n : report.notes) ordered.push_back(&n);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const Note* a, const Note* b) { return group(*a) < group(*b); });
  // Folders a pupil may make by the thousand are named up to a few of each kind, then counted,
  // before the notes on cards.
  std::map<Note::Kind, size_t> named;
  // Adds one summary line for each kind that went over the limit: 25 linked folders give 20 lines
  // and then a count of 5 more. Clearing the map makes a repeated call harmless, which matters
  // because the loop calls this for each later note and once more follows the loop.
  auto countTheRest = [&] {
    for (const auto& [kind, count] : named)
      if (count > kFoldersNamed)
        notes.push_back("И ещё " + std::to_string(count - kFoldersNamed) + " " +
                        (kind == Note::Kind::LinkedFolder
                             ? "папок-ссылок"
                             : "папок не тех пользователей, чьё имя носят") +
                        ": пропущены.");
    named.clear();
  };
  for (const Note* n : ordered) {
    const bool counted =
        n->kind == Note::Kind::LinkedFolder || n->kind == Note::Kind::ForeignFolder;
    if (!counted && group(*n) >= 0) countTheRest();
    // The counter goes up even for a note that is then left out, so at the end it holds the full
    // number of that kind and not just those named.
    if (counted && ++named[n->kind] > kFoldersNamed) continue;
    notes.push_back(NoteText(report, *n));
  }
  // Needed when the notes end with folders, as no later note has then triggered the count.
  countTheRest();
  if (!notes.empty()) {
    out += "<div class=\"notes\" id=\"notes\"><b>Замечания</b><ul>";
    for (const std::string& n : notes) out += "<li>" + n + "</li>";
    out += "</ul></div>";
  }
  // The body is left open here, as it is after the table below; WritePage closes it in both cases.
  if (report.pupils.empty()) return out + "<p>В папках нет карточек учеников.</p>";
  // The last heading is added only when the report read the mistakes, and the rows below add their
  // cell on the same condition; the two must stay in step.
  out +=
      "<h2>Класс</h2><table class=\"class\" id=\"class\"><thead><tr>"
      "<th class=\"t\">Ученик</th><th>Занятий</th><th>Первое</th><th>Последнее</th>"
      "<th>Примеров</th><th>Верно</th><th>Средний %</th><th>% за 10 последних</th>"
      "<th>Лучший %</th><th>Сек. на пример (10 последних)</th>"
      "<th class=\"t\">Настройки последнего</th><th class=\"t\">% за 30 последних</th>" +
      std::string(report.mistakes ? "<th class=\"t\">Частая ошибка</th>" : "") +
      "</tr></thead><tbody>";
  for (const Pupil& p : report.pupils) {
    const PupilFigures f = FiguresOf(p);
    out += "<tr><td class=\"t\"><a href=\"#" + PupilAnchor(report, p) + "\">" +
           PupilName(report, p) + "</a></td><td>" + std::to_string(f.drills) + "</td><td>" +
           (f.firstDay ? RussianDate(*f.firstDay) : "—") + "</td><td>" +
           (f.lastDay ? RussianDate(*f.lastDay) : "—") + "</td><td>" +
           RussianNumber(f.problems, 6) + "</td><td>" + RussianNumber(f.correct, 6) + "</td><td>" +
           Optional(f.meanPercent, 1) + "</td><td>" + Optional(f.meanPercentLast10, 1) +
           "</td><td>" + Optional(f.bestPercent, 1) + "</td><td>" +
           Optional(f.secondsPerProblemLast10, 1) + "</td><td class=\"t set\">" +
           (f.last ? SettingsText(p.SettingsOf(*f.last)) : "—") + "</td><td class=\"t\">" +
           Sparkline(p) + "</td>";
    if (report.mistakes) out += "<td class=\"t\">" + MostFrequentText(report, p) + "</td>";
    out += "</tr>";
  }
  return out + "</tbody></table>";
}

// `table` is only the name of the table file, used for the link shown when some of the rows are
// left out.
std::string Section(const ClassReport& report, const Pupil& p, const std::string& table) {
  const PupilFigures f = FiguresOf(p);
  const std::string name = Html(FromCore(p.name));
  std::string out = "<section class=\"pupil\" id=\"" + PupilAnchor(report, p) + "\"><h2>" +
                    PupilName(report, p) + "</h2><p>" +
                    (p.login.empty() ? "" : "Логин: " + Html(SafeUtf8(p.login)) + ". ") +
                    (p.folders.size() == 1 ? "Папка: " : "Папки: ");
  for (size_t k = 0; k < p.folders.size(); ++k)
    out += (k > 0 ? ", " : "") + FolderName(report, p.folders[k]);
  out += ". Занятий: " + std::to_string(f.drills);
  if (f.unscored > 0) out += "; без примеров (не в процентах): " + std::to_string(f.unscored);
  if (f.faulty > 0) out += "; строк с ошибкой (не учтены): " + std::to_string(f.faulty);
  out += ".</p>";

  // Every drill that counts has its place along the charts.
  std::vector<Point> percent, pace;
  std::vector<int32_t> days;
  std::vector<size_t> marks;
  std::vector<std::string> markTitles;
  const Drill* before = nullptr;
  for (const Drill& d : p.drills) {
    // A row that does not count gets no index, so it leaves no gap in the charts.
    if (!d.Counts()) continue;
    // The index is the length of `days` before this drill's date is added, so the date must be
    // added once for every drill that counts, and after this line. A drill without a score still
    // takes a place and a date but gives no point: if the second of three has none, the points lie
    // at 0 and 2.
    const size_t index = days.size();
    if (d.Scored()) {
      percent.push_back({index, d.percent});
      // Kept inside the test for a score, because a drill that asked nothing would divide by zero.
      pace.push_back({index, d.seconds / d.problems});
    }
    // `before` is the last drill that counted, so a faulty row between two drills does not hide a
    // change of settings or invent one. The first drill has nothing before it and gets no mark.
    if (before && before->settings != d.settings) {
      marks.push_back(index);
      markTitles.push_back("с " + RussianDate(d.day) + ": " + SettingsText(p.SettingsOf(d)));
    }
    days.push_back(d.day);
    before = &d;
  }
  // Stays 0 when there are no points, and NiceTop turns that into an axis up to 1.
  double paceTop = 0;
  for (const Point& pt : pace) paceTop = std::max(paceTop, pt.value);
  // Both charts get the same days and marks, so one drill stands at the same x in each. The
  // percentage axis is fixed at 100, which lets the charts of different pupils be compared, while
  // the axis of seconds fits the slowest drill.
  out += "<div class=\"charts\"><div><h3>Процент верных, занятие за занятием</h3>" +
         LineChart(name + ": процент верных", percent, days.size(), days, marks, markTitles, 100,
                   "%", "pct") +
         "</div><div><h3>Секунд на пример, занятие за занятием</h3>" +
         LineChart(name + ": секунд на пример", pace, days.size(), days, marks, markTitles,
                   NiceTop(paceTop), "", "spp") +
         "</div></div>";
  if (!marks.empty())
    out += "<p class=\"legend\"><i></i> смена настроек (подсказка на линии — какие стали)</p>";

  // The id is the anchor with "s-" in place of "p-", so it stays unique even where two pupils
  // share a name.
  out += "<h3>По настройкам</h3><table class=\"bysettings\" id=\"s-" +
         PupilAnchor(report, p).substr(2) +
         "\"><thead><tr><th class=\"t\">Настройки"
         "</th><th>Занятий</th><th>Средний %</th><th>Сек. на пример</th></tr></thead><tbody>";
  for (const SettingsFigures& s : FiguresBySettings(p))
    out += "<tr><td class=\"t\">" + SettingsText(s.settings) + "</td><td>" +
           std::to_string(s.drills) + "</td><td>" + Optional(s.meanPercent, 1) + "</td><td>" +
           Optional(s.secondsPerProblem, 1) + "</td></tr>";
  out += "</tbody></table>";

  // The last rows; the rest are in the table file.
  const size_t first = p.drills.size() > kPageRows ? p.drills.size() - kPageRows : 0;
  if (first > 0)
    out += "<p class=\"more\">Показаны последние " + std::to_string(kPageRows) + " строк из " +
           std::to_string(p.drills.size()) + "; все занятия — в таблице <a href=\"" +
           Html(SafeUtf8(table)) + "\">" + Html(SafeUtf8(table)) + "</a>.</p>";
  const bool manyFolders = report.folders.size() > 1;
  // There are 12 columns, and a 13th for the folder when the report has several. The style sheet
  // aligns the comment and the folder by their positions, 12 and 13, so a column added or moved
  // here has to be matched there.
  out +=
      "<table class=\"rows\"><thead><tr><th>№</th><th>Дата</th><th>Примеров</th><th>Пар</th>"
      "<th>Цифр</th><th>Минус</th><th>Деление, знаков</th><th>Верно</th><th>%</th>"
      "<th>Секунд</th><th>Сек. на пример</th><th class=\"t\">Комментарий</th>";
  if (manyFolders) out += "<th class=\"t\">Папка</th>";
  out += "</tr></thead><tbody>";
  // Drills that count are numbered from 1.
  size_t number = static_cast<size_t>(
      std::count_if(p.drills.begin(), p.drills.begin() + static_cast<ptrdiff_t>(first),
                    [](const Drill& d) { return d.Counts(); }));
  // Numbering goes on from the rows left out: if 40 of them count, the first drill shown that
  // counts is number 41. Rows that do not count show a dash and use up no number.
  for (size_t k = first; k < p.drills.size(); ++k) {
    const Drill& d = p.drills[k];
    if (!d.Counts()) {
      // The wide cell covers all the columns but the first, 11 or 12 of them. It shows the reason
      // and then the row's own text, escaped, so that the reader can see what was in the card.
      out += "<tr class=\"bad\"><td>—</td><td colspan=\"" + std::to_string(manyFolders ? 12 : 11) +
             "\" class=\"line\"><span class=\"mark\">⚠ не учтена: " + Html(FaultText(d)) +
             "</span><br>" + Html(p.TextOf(d)) + "</td></tr>\n";
      // Leaves before the settings and figures are read, which are used only for rows that count.
      continue;
    }
    const DrillSettings& s = p.SettingsOf(d);
    out +=
        "<tr" + std::string(d.future ? " class=\"future\"" : "") + "><td>" +
        std::to_string(++number) + "</td><td>" + RussianDate(d.day) +
        (d.future ? " <span class=\"mark\">позже сегодняшнего дня: часы неверны?</span>" : "") +
        "</td><td>" + RussianNumber(d.problems, 6) + "</td><td>" + RussianNumber(s.pairs, 6) +
        "</td><td>" + RussianNumber(s.digits, 6) + "</td><td>" + (s.minus ? "да" : "нет") +
        "</td><td>" + (s.division ? RussianNumber(s.places, 6) : "—") + "</td><td>" +
        RussianNumber(d.correct, 6) + "</td><td>" +
        (d.Scored() ? RussianNumber(d.percent, 6) : "— <span class=\"mark\">без примеров</span>") +
        "</td><td>" + RussianNumber(d.seconds, 6) +
        (d.pastMidnight ? " <span class=\"night\">(через полночь)</span>" : "") + "</td><td>" +
        Optional(SecondsPerProblem(d), 1) + "</td><td>" + Html(p.TextOf(d)) + "</td>";
    if (manyFolders) out += "<td>" + FolderName(report, d.folder) + "</td>";
    out += "</tr>\n";
  }
  out += "</tbody></table>";
  // Its ids follow the pupil's anchor ("p-NAME", "p-NAME@login"), so that two pupils of one
  // name keep theirs apart.
  if (const PupilMistakes* m = MistakesOfPupil(report, p))
    out += MistakesSection(p, *m, PupilAnchor(report, p).substr(2));
  return out + "</section>";
}

}  // namespace

// Each drill stands in the middle of an equal slot, so the outer ones keep off the edges: of 4
// drills the first is at 46 + 542 * 0.5 / 4 = 113.75 and the last at 520.25. A count of 0 is taken
// as 1 to avoid dividing by zero.
double ChartX(size_t index, size_t count) {
  return kLeft + kPlotW * (static_cast<double>(index) + 0.5) /
                     static_cast<double>(std::max<size_t>(count, 1));
}

// SVG's y grows downwards, hence the subtraction from 1: with a top of 100, the value 100 lies at
// 14, 50 at 105 and 0 at 196. A value outside the axis is drawn on its edge. `top` must not be
// zero.
double ChartY(double value, double top) {
  return kTop + kPlotH * (1 - std::clamp(value / top, 0.0, 1.0));
}

void WritePage(const ClassReport& report, int32_t today, const std::string& table,
               WholeFileWriter& out) {
  out.Write(PageStart(report, today));
  // One section is held in memory at a time, however many pupils the class has. The reference goes
  // to the element itself, as the lookups by address require.
  for (const Pupil& p : report.pupils) out.Write(Section(report, p, table));
  out.Write("</body></html>\n");
}

}  // namespace tq::report

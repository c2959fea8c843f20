/*
 * Turns the answer records beside pupils' cards into figures per pupil, then into an HTML section
 * and a CSV table. ReadMistakes gathers one pupil's entries from that pupil's folders, sorts them
 * by time and has MistakesOf count them, name each mistake's kind and take median seconds per
 * settings. Its result runs parallel to ClassReport::pupils, so the pupils must not be reordered
 * between reading and writing. MistakesSection and WriteMistakesTable only format what was
 * gathered.
 */
#include "report/pupil_mistakes.h"

#include <algorithm>
#include <map>

#include "card/card_names.h"
#include "drill/problem_generator.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "runtime/numbers.h"

namespace tq::report {
namespace {

// "DD-MM-YYYY HH:MM:SS" as a key that sorts by time: "YYYYMMDDHH:MM:SS".
std::string TimeKey(const std::string& when) {
  // Below 19 characters the pieces cannot all be there, and substr throws when it starts past the
  // end. The parts are turned round because, as written, 01-02 would sort before 31-01.
  if (when.size() < 19) return when;
  return when.substr(6, 4) + when.substr(3, 2) + when.substr(0, 2) + when.substr(11);
}

// This text is also the key MistakesOf groups by, so settings that read alike share one median.
// Only a box value of 1 is a minus.
std::string SettingsOf(const TypedSettings& s) {
  std::string text = "цифр " + FromCore(s.digits) + ", пар " + FromCore(s.pairs);
  text += s.minusBox == 1 ? ", минус" : ", без минуса";
  text += s.places ? ", деление (знаков " + FromCore(*s.places) + ")" : ", без деления";
  return text;
}

// Needs at least one value, since an empty list would be indexed out of range. Sorts its own copy:
// 3, 1, 2 gives 2, and 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string TimeText(const std::string& when) {
  // "DD-MM-YYYY HH:MM:SS" shown as "DD.MM.YYYY HH:MM".
  if (when.size() < 16) return FromCore(when);
  return when.substr(0, 2) + "." + when.substr(3, 2) + "." + when.substr(6, 4) + " " +
         when.substr(11, 5);
}

}  // namespace

// On a tie the kind earlier in kMistakeKinds wins, as only a greater count replaces it; with no
// mistakes the result is empty.
std::optional<MistakeKind> PupilMistakes::MostFrequent() const {
  std::optional<MistakeKind> most;
  size_t best = 0;
  for (MistakeKind kind : kMistakeKinds) {
    const size_t n = counts[static_cast<size_t>(kind)];
    if (n > best) {
      best = n;
      most = kind;
    }
  }
  return most;
}

PupilMistakes MistakesOf(const std::vector<RecordEntry>& entries, uint16_t folder) {
  PupilMistakes m;
  std::map<std::string, size_t> settingsIndex;
  std::vector<std::vector<double>> seconds;
  for (const RecordEntry& e : entries) {
    // Skipped before anything is counted, so the group sizes add up to `answers`.
    if (e.end == DrillEnd::NotRecorded) continue;
    ++m.answers;
    const std::string settings = SettingsOf(e.asked);
    // The index offered is the next free place, used only if the text is new: two new settings get
    // 0 and 1, and the first one met again gives 0. `bySettings` and `seconds` must grow together
    // for it to fit both.
    auto [it, added] = settingsIndex.try_emplace(settings, m.bySettings.size());
    if (added) {
      m.bySettings.push_back(SettingsSeconds{settings, 0, 0});
      seconds.emplace_back();
    }
    // Right answers are timed too, so this stands before they are left out below.
    seconds[it->second].push_back(e.seconds);
    if (e.right) continue;
    const int64_t places = e.asked.places ? CutPlaces(ParseNumber(*e.asked.places)) : 0;
    const MistakeKind kind =
        KindOfMistake(e.problem, places, Decimal::Read(e.rightValue), e.answer);
    ++m.counts[static_cast<size_t>(kind)];
    m.wrong.push_back(WrongAnswer{e.when, e.problem, e.answer, e.rightValue, kind, folder});
  }
  for (size_t i = 0; i < m.bySettings.size(); ++i) {
    m.bySettings[i].answers = seconds[i].size();
    m.bySettings[i].medianSeconds = Median(seconds[i]);
  }
  return m;
}

std::vector<std::optional<PupilMistakes>> ReadMistakes(const ClassReport& report) {
  std::vector<std::optional<PupilMistakes>> all;
  for (const Pupil& p : report.pupils) {
    std::vector<std::pair<RecordEntry, uint16_t>> entries;
    bool any = false;
    for (uint16_t f : p.folders) {
      DiskFileSystem fs(report.folders[f].shown);
      const auto card = ReadFileUpTo(fs, CardFileName(p.name), kMaxCardBytes);
      // Without the card's bytes the record cannot be loaded, so this folder adds nothing while
      // the pupil's others still do.
      if (!card || card->size() > kMaxCardBytes) continue;
      auto record = LoadRecord(fs, p.name, *card);
      if (!record) continue;
      any = true;
      for (auto& e : record->entries) entries.emplace_back(std::move(e), f);
    }
    // Tests `any`, not `entries`: a record without entries still gives a value with zero counts,
    // unlike a pupil with no record.
    if (!any) {
      all.emplace_back();
      continue;
    }
    // Several folders' records, merged by time; one folder's keeps its own order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
      // Equal times keep the order of the pupil's folders, then that of the record.
      return TimeKey(x.first.when) < TimeKey(y.first.when);
    });
    PupilMistakes merged;
    std::vector<RecordEntry> plain;
    for (const auto& [e, f] : entries) plain.push_back(e);
    merged = MistakesOf(plain);
    // The folder of each wrong answer, in the same order.
    size_t w = 0;
    // The condition must match what MistakesOf puts in `wrong`, or folders shift to other answers.
    // Entries right, wrong (folder 2), not recorded, wrong (folder 0) give wrong[0] folder 2 and
    // wrong[1] folder 0.
    for (const auto& [e, f] : entries)
      if (e.end != DrillEnd::NotRecorded && !e.right && w < merged.wrong.size())
        merged.wrong[w++].folder = f;
    all.push_back(std::move(merged));
  }
  return all;
}

// `key` goes into the ids as it is, so it must suit an HTML id and differ for each pupil on the
// page.
std::string MistakesSection(const Pupil& pupil, const PupilMistakes& m, const std::string& key) {
  const std::string id = "m-" + key;
  std::string out = "<div class=\"mistakes\"><h3>Ошибки: " + Html(FromCore(pupil.name)) +
                    "</h3><p class=\"kinds\" id=\"" + id + "-kinds\">Ответов в записи: <b>" +
                    std::to_string(m.answers) + "</b>, неверных: <b>" +
                    std::to_string(m.wrong.size()) + "</b>";
  for (MistakeKind kind : kMistakeKinds)
    out += " · <span data-kind=\"" + std::string(MistakeKindId(kind)) + "\">" +
           MistakeKindName(kind) + ": <b>" + std::to_string(m.counts[static_cast<size_t>(kind)]) +
           "</b></span>";
  out += "</p>";
  if (!m.wrong.empty()) {
    out += "<h3>Последние неверные ответы</h3><table class=\"wrong\" id=\"" + id +
           "-wrong\"><thead><tr><th>Когда</th><th class=\"t\">Пример</th><th>Ответ</th>"
           "<th>Верно</th><th class=\"t\">Ошибка</th></tr></thead><tbody>";
    // Keeps the newest rows, oldest of them first; the comparison keeps the unsigned subtraction
    // from wrapping. With a limit of 20, 25 wrong answers would start at index 5.
    const size_t from =
        m.wrong.size() > kWrongAnswersShown ? m.wrong.size() - kWrongAnswersShown : 0;
    for (size_t i = from; i < m.wrong.size(); ++i) {
      const WrongAnswer& w = m.wrong[i];
      out += "<tr data-kind=\"" + std::string(MistakeKindId(w.kind)) + "\"><td>" +
             Html(TimeText(w.when)) + "</td><td class=\"t\">" + Html(FromCore(w.problem)) +
             "</td><td>" + Html(FromCore(w.answer)) + "</td><td>" + Html(w.rightValue) +
             "</td><td class=\"t\">" + MistakeKindName(w.kind) + "</td></tr>";
    }
    out += "</tbody></table>";
  }
  out += "<p class=\"seconds\" id=\"" + id + "-seconds\">Секунд на ответ (медиана):";
  for (size_t i = 0; i < m.bySettings.size(); ++i) {
    const SettingsSeconds& s = m.bySettings[i];
    out += std::string(i ? ";" : "") + " <span data-answers=\"" + std::to_string(s.answers) +
           "\">" + Html(s.settings) + " — <b>" + RussianNumber(s.medianSeconds, 1) + "</b> (" +
           std::to_string(s.answers) + " отв.)</span>";
  }
  return out + "</p></div>";
}

void WriteMistakesTable(const ClassReport& report,
                        const std::vector<std::optional<PupilMistakes>>& mistakes,
                        WholeFileWriter& out) {
  // The leading bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding of the Russian text.
  out.Write(
      "\xEF\xBB\xBF"
      "\"ученик\",\"когда\",\"пример\",\"ответ\",\"верно\",\"ошибка\",\"папка\"\r\n");
  for (size_t i = 0; i < report.pupils.size() && i < mistakes.size(); ++i) {
    if (!mistakes[i]) continue;
    const std::string name = CsvField(FromCore(report.pupils[i].name), true);
    for (const WrongAnswer& w : mistakes[i]->wrong) {
      out.Write(name + "," + CsvField(TimeText(w.when), true) + "," +
                CsvField(FromCore(w.problem), true) + "," + CsvField(FromCore(w.answer), true) +
                "," + CsvField(w.rightValue, false) + "," +
                CsvField(MistakeKindName(w.kind), true) + "," +
                CsvField(SafeUtf8(report.folders[w.folder].shown), true) + "\r\n");
    }
  }
}

std::string MistakesTableNameFor(const std::string& table) {
  // "Итоги.csv" gives "Итоги-ошибки.csv"; a name without that exact lower-case ending, or nothing
  // but it, is kept whole before the suffix.
  const std::string stem =
      table.size() > 4 && table.ends_with(".csv") ? table.substr(0, table.size() - 4) : table;
  return stem + "-ошибки.csv";
}

}  // namespace tq::report
